// The colour names scripts use in `cecho`, `fg` and `bg`, and the tags of `cecho`. Every colour
// they give is a style colour: "#" and three or six hex digits, or one of the theme's sixteen
// ANSI palette slots, so nothing a script writes becomes arbitrary style text.
import type { EchoSegment } from '../../core/text/echo-segment';

const palette = (slot: number): string => `var(--ansi-${slot})`;

const ANSI_NAMES = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];

export const COLOR_NAMES: Readonly<Record<string, string>> = Object.freeze(
  Object.assign(Object.create(null) as Record<string, string>, {
    ...Object.fromEntries(ANSI_NAMES.map((name, slot) => [name, palette(slot)])),
    grey: palette(8),
    gray: palette(8),
    light_black: palette(8),
    ...Object.fromEntries(ANSI_NAMES.slice(1).map((name, i) => [`light_${name}`, palette(9 + i)])),
    orange: '#e0a050',
    purple: '#9f7fd0',
    pink: '#e8a0c0',
    brown: '#a0764a',
    gold: '#e0b86a',
  }),
);

const HEX_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/;

/** A colour name or "#" colour as a style colour, or null when it names none. */
export function resolveColor(text: string): string | null {
  const name = text
    .trim()
    .toLowerCase()
    .replace(/[ \t-]+/g, '_');
  if (HEX_COLOUR.test(name)) return name;
  return Object.hasOwn(COLOR_NAMES, name) ? COLOR_NAMES[name] : null;
}

/** "<", up to 40 characters without "<" or ">", then ">". */
const TAG = /<([^<>]{0,40})>/g;

interface Colours {
  fg: string | null;
  bg: string | null;
}

/** What a tag's inner text sets; null when it is no tag and stays in the text. */
function tagColours(inner: string, now: Colours): Colours | null {
  if (inner === 'reset' || inner === 'r') return { fg: null, bg: null };
  const [fgPart, bgPart] = inner.split(':');
  const fg = fgPart === '' ? now.fg : resolveColor(fgPart);
  const bg = bgPart === undefined || bgPart === '' ? now.bg : resolveColor(bgPart);
  if ((fgPart !== '' && fg === null) || (bgPart !== undefined && bgPart !== '' && bg === null)) return null;
  if (fgPart === '' && bgPart === undefined) return null;
  return { fg, bg };
}

/** Text with colour tags as segments; a text run in the colours of the one before joins it. */
export function parseCecho(text: string): EchoSegment[] {
  const segments: EchoSegment[] = [];
  const add = (piece: string, colours: Colours) => {
    if (piece === '') return;
    const last = segments.at(-1);
    if (last && last.fg === colours.fg && last.bg === colours.bg) last.text += piece;
    else segments.push({ text: piece, fg: colours.fg, bg: colours.bg });
  };
  let colours: Colours = { fg: null, bg: null };
  let from = 0;
  for (const tag of text.matchAll(TAG)) {
    const next = tagColours(tag[1].trim(), colours);
    if (next === null) continue;
    add(text.slice(from, tag.index), colours);
    colours = next;
    from = tag.index + tag[0].length;
  }
  add(text.slice(from), colours);
  return segments;
}
