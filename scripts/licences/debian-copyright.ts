// The Debian package's copyright file, in the machine-readable format, made from the same parts as
// the licence list the page shows: each part's notices go with the program that carries it.
import { GROUPS, type Part } from './parts.js';

export interface CopyrightOptions {
  /** Who to write to about the program, as "Name <address>". */
  contact: string;
  /** The installed program that carries the bundled parts. */
  program: string;
}

const NOTICE = /^\s*(?:copyright\b|\(c\)|©)/i;
/** Notices taken from one part's texts; a long list of contributors is cut. */
const MOST_NOTICES = 20;

/** A field's continuation lines: each indented by a space, an empty line written as " .". */
function body(text: string): string {
  return text
    .replace(/\r\n?/g, '\n')
    .replace(/\s+$/, '')
    .split('\n')
    .map((line) => (line.trim() === '' ? ' .' : ` ${line.replace(/\s+$/, '')}`))
    .join('\n');
}

/** The copyright holders a part's texts name, else its authors in general. */
function notices(part: Part): string {
  const lines = [...new Set(part.texts.flatMap((text) => text.split(/\r?\n/)).filter((line) => NOTICE.test(line)))];
  const kept = lines.slice(0, MOST_NOTICES).map((line) => line.trim());
  if (kept.length === 0) return `the ${part.name} authors`;
  return kept.join('\n ');
}

function partParagraph(part: Part, program: string): string {
  const licence = part.license || 'unknown';
  const source = part.url ? `, ${part.url}` : '';
  const text = part.texts.join('\n\n');
  return [
    `Files: ${program}`,
    `Copyright: ${notices(part)}`,
    `License: ${licence}${text ? `\n${body(text)}` : ''}`,
    `Comment: ${part.name} ${part.version}${source} (${part.group.toLowerCase()})`,
  ].join('\n');
}

/** The whole file. System libraries are not in the package: the header names them and their packages. */
export function debianCopyright(parts: readonly Part[], { contact, program }: CopyrightOptions): string {
  const bundled = parts.filter((part) => part.group !== GROUPS.system);
  const linked = parts.filter((part) => part.group === GROUPS.system);
  const header = [
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/',
    'Upstream-Name: Quillmere',
    `Upstream-Contact: ${contact}`,
    `Comment: ${body(
      [
        `The program ${program} carries the open-source parts listed below: the page's packages and fonts are built into it, and so are the headers it compiles in.`,
        ...(linked.length
          ? [
              `It links these system libraries, installed as Debian packages whose own copyright files cover them: ${linked.map((part) => `${part.name} ${part.version}`).join(', ')}.`,
            ]
          : []),
      ].join('\n'),
    ).slice(1)}`,
  ].join('\n');
  const own = [
    'Files: *',
    'Copyright: the Quillmere developers',
    'License: Quillmere',
    " Quillmere's own code is not offered under an open-source licence; the parts below keep their own.",
  ].join('\n');
  return [header, own, ...bundled.map((part) => partParagraph(part, program))].join('\n\n') + '\n';
}
