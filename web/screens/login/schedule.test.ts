import { describe, expect, it } from 'vitest';
import { narrowBanner, textRow, wideBanner } from './banner-test-support';
import { type Reveal, typedLength, typingSchedule, wideSchedule, widePromptAt } from './schedule';

const at = (reveal: Reveal, kind: (row: number) => boolean) =>
  reveal.rows.filter(({ row }) => kind(row)).map(({ at, step }) => (step ? [at, step] : at));

describe('the narrow reveal', () => {
  it.each([1, 2, 3])('"lamplight" with tag rows of 30 and 20 characters and %i credit rows', (credits) => {
    const banner = narrowBanner('lamplight', { middle: [28, 18], credits });
    // Each tag row is indented by two columns, so 30 and 20 characters are typed.
    expect(banner.rows.filter((_, i) => banner.kinds[i] === 'tag').map(typedLength)).toEqual([30, 20]);
    const reveal = typingSchedule('lamplight', banner);
    const end = 1300 + 30 * 40 + 250 + 20 * 40 + 250;
    expect(reveal.promptAt).toBe(end + 160 * credits);
    expect(at(reveal, (row) => banner.kinds[row] === 'cred')).toEqual(Array.from({ length: credits }, (_, i) => end + 160 * i));
    expect(at(reveal, (row) => banner.kinds[row] === 'tag')).toEqual([
      [1300, 40],
      [1300 + 30 * 40 + 250, 40],
    ]);
  });

  it('fades the logo row by row, the crumb and the banner, and types the live rows later and faster', () => {
    const banner = narrowBanner('hunger', { middle: [20, 10, 8], credits: 2 });
    const reveal = typingSchedule('hunger', banner);
    const kind = (k: string) => (row: number) => banner.kinds[row] === k;
    expect(at(reveal, kind('logo'))).toEqual([400, 550, 700]);
    expect(at(reveal, kind('crumb'))).toEqual([850]);
    expect(at(reveal, kind('banner'))).toEqual([1300]);
    const second = 1800 + 12 * 26 + 250;
    expect(at(reveal, kind('live'))).toEqual([
      [1800, 26],
      [second, 26],
    ]);
    expect(reveal.promptAt).toBe(second + 10 * 26 + 250 + 2 * 160);
  });

  it('shows the wire, the lamps and blank rows from the start', () => {
    const banner = narrowBanner('blood');
    const revealed = new Set(typingSchedule('blood', banner).rows.map(({ row }) => row));
    expect(banner.kinds.filter((_, row) => !revealed.has(row))).toEqual(['wire', 'lamp', 'lamp', 'lamp', 'lamp', 'blank']);
  });
});

describe('the wide reveal', () => {
  it('with a 40-character row 12 shows the credits at 3240, 3460 and 3680 ms and the prompt at 4140 ms', () => {
    const banner = wideBanner('golden', { live: 'x'.repeat(40) });
    const reveal = wideSchedule(banner);
    expect(at(reveal, (row) => row >= 14)).toEqual([3240, 3460, 3680]);
    expect(reveal.promptAt).toBe(4140);
    expect(widePromptAt(banner)).toBe(4140);
    expect(at(reveal, (row) => row <= 12)).toEqual([400, 550, 700, 850, 1000, 1150, 1400, [1900, 26]]);
  });
});

describe('typedLength', () => {
  it.each([
    ['', 0],
    ['abc', 3],
    ['  abc', 5],
    ['abc   ', 3],
    ['      ', 0],
  ])('%j types %i characters', (text, length) => {
    expect(typedLength(textRow(text))).toBe(length);
  });
  it('of a missing row is 0', () => expect(typedLength(undefined)).toBe(0));
});
