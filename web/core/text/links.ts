// Web addresses in a line of game text, as ranges of its characters (UTF-16 units).

/** Matches shorter than this are left as text ("http://" and very little after it). */
export const MIN_LINK_LENGTH = 12;

const LINK_PATTERN = /\bhttps?:\/\/[^\s<>"'`{}|\\^]+/gi;
const LINK_HINT = /https?:\/\//i;
/** Punctuation that ends a sentence or closes a bracket around an address, not part of it. */
const TRAILING = /[.,;:!?)\]'"]+$/;

export interface LinkRange {
  start: number;
  end: number;
  url: string;
}

/** The addresses in `text`, in order; none unless it holds "http://" or "https://". */
export function findLinks(text: string): LinkRange[] {
  if (!LINK_HINT.test(text)) return [];
  const links: LinkRange[] = [];
  for (const match of text.matchAll(LINK_PATTERN)) {
    const url = match[0].replace(TRAILING, '');
    if (url.length >= MIN_LINK_LENGTH) links.push({ start: match.index, end: match.index + url.length, url });
  }
  return links;
}
