import { describe, expect, it } from 'vitest';
import { backKey, ByStyleKeys, foreKey, keyedStyle, sharedStyle } from './style-key';
import { defaultStyle, paletteColor, rgbColor, type TextStyle } from './styles';

const styled = (change: Partial<TextStyle>): TextStyle => ({ ...defaultStyle(), ...change });

describe('style keys', () => {
  it.each([
    ['the default', styled({})],
    ['palette 0 and 255', styled({ fg: paletteColor(0), bg: paletteColor(255) })],
    ['black and white rgb', styled({ fg: rgbColor(0), bg: rgbColor(0xffffff) })],
    ['every flag', styled({ fg: rgbColor(0xffffff), bold: true, dim: true, italic: true, underline: true, inverse: true })],
    ['one flag', styled({ bg: rgbColor(0x123456), underline: true })],
  ])('give back the style they were made from: %s', (_, style) => {
    const fore = foreKey(style);
    expect(fore).toBeLessThan(2 ** 30);
    expect(keyedStyle(fore, backKey(style))).toEqual(style);
  });

  it('tell apart what differs: palette from rgb, foreground flags, colours', () => {
    const styles = [
      styled({ fg: paletteColor(1) }),
      styled({ fg: rgbColor(1) }),
      styled({ fg: rgbColor(0) }),
      styled({ fg: paletteColor(1), bold: true }),
      styled({ fg: paletteColor(1), inverse: true }),
    ];
    expect(new Set(styles.map(foreKey)).size).toBe(styles.length);
    expect(backKey(styled({ bg: paletteColor(0) }))).not.toBe(backKey(styled({})));
  });

  it('share one frozen copy of each style, apart from the style it was taken from', () => {
    const parsed = styled({ fg: rgbColor(0x336699), bold: true });
    const shared = sharedStyle(parsed);
    expect(shared).toEqual(parsed);
    expect(shared).not.toBe(parsed);
    expect(Object.isFrozen(shared)).toBe(true);
    expect(sharedStyle(styled({ fg: rgbColor(0x336699), bold: true }))).toBe(shared);
    expect(sharedStyle(styled({ fg: rgbColor(0x336699) }))).not.toBe(shared);
  });

  it('keep making the right values once the cache has started again', () => {
    const made: string[] = [];
    const cache = new ByStyleKeys(2, (fore, back) => (made.push(`${fore}/${back}`), `${fore}/${back}`));
    expect([cache.of(1, 0), cache.of(2, 0), cache.of(1, 0), cache.of(3, 5), cache.of(1, 0)]).toEqual(['1/0', '2/0', '1/0', '3/5', '1/0']);
    expect(made).toEqual(['1/0', '2/0', '3/5', '1/0']);
  });
});
