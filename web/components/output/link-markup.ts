// Wraps the addresses of a kept game line in link elements, one per span piece.
import { findLinks } from '../../core/text/links';
import { fillLine, lineText } from './line-pieces';

interface TextPiece {
  node: Text;
  start: number;
}

function textPieces(line: HTMLElement): TextPiece[] {
  const pieces: TextPiece[] = [];
  const walker = line.ownerDocument.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  let offset = 0;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    pieces.push({ node, start: offset });
    offset += node.data.length;
  }
  return pieces;
}

function linkElement(doc: Document, url: string): HTMLAnchorElement {
  const link = doc.createElement('a');
  link.className = 'link';
  link.setAttribute('data-url', url);
  link.title = url;
  return link;
}

/** Links the addresses in `text`, the line's own text (read from it when not given). */
export function linkLine(line: HTMLElement, text = lineText(line)): void {
  const links = findLinks(text);
  if (links.length === 0) return;
  fillLine(line);
  const pieces = textPieces(line);
  // From the last address back, so splitting a node never moves the start of an earlier piece.
  for (let l = links.length - 1; l >= 0; l--) {
    const { start, end, url } = links[l];
    for (let p = pieces.length - 1; p >= 0; p--) {
      const piece = pieces[p];
      const pieceEnd = piece.start + piece.node.data.length;
      if (piece.start >= end || pieceEnd <= start) continue;
      let middle = piece.node;
      if (pieceEnd > end) middle.splitText(end - piece.start);
      if (start > piece.start) middle = middle.splitText(start - piece.start);
      const link = linkElement(line.ownerDocument, url);
      middle.replaceWith(link);
      link.appendChild(middle);
    }
  }
}
