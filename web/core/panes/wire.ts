// Readers for the fields of the built-in game's pane messages: each answers a value within its
// bounds whatever the server sent.

/** A finite number truncated toward zero and clamped to [min, max]; anything else gives the fallback. */
export function clampedInt(value: unknown, min: number, max: number, fallback = 0): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  return Math.min(max, Math.max(min, Math.trunc(value)));
}

/** The first `count` characters (code points, so no half of a pair is kept) of a text. */
export function firstChars(text: string, count: number): string {
  if (text.length <= count) return text;
  let end = 0;
  for (let taken = 0; taken < count && end < text.length; taken++) {
    const code = text.codePointAt(end)!;
    end += code > 0xffff ? 2 : 1;
  }
  return text.slice(0, end);
}

/** A string's first `count` characters, else the fallback. */
export function textField<T>(value: unknown, count: number, fallback: T): string | T {
  return typeof value === 'string' ? firstChars(value, count) : fallback;
}
