// @vitest-environment happy-dom
import { afterAll, describe, expect, it, vi } from 'vitest';
import { defaultAppearance, type AppearanceSettings } from '../../core/settings/settings';
import { readableOnTheme, setThemeColors } from '../../core/text/colors';
import { applyAppearance } from './apply';
import { FONT_FILES } from './font-files';
import { installedFonts } from './installed-fonts';
import { pageAppearance } from './page-appearance';

const appearance = (change: Partial<AppearanceSettings> = {}): AppearanceSettings => ({ ...defaultAppearance(), ...change });
const rootVar = (name: string) => document.documentElement.style.getPropertyValue(name);

afterAll(() => {
  setThemeColors('#0f1115', '#c9ccd3');
});

describe('applyAppearance', () => {
  it('writes the variables, the colour scheme and the body background', () => {
    applyAppearance(appearance({ theme: 'daylight', palette: 'classic', accent: '#1f3fbf', fontSize: 18 }));
    expect([rootVar('--bg'), rootVar('--ansi-10'), rootVar('--accent'), rootVar('--on-accent'), rootVar('--font-size')]).toEqual([
      '#f7f6f2',
      '#208f21',
      '#1f3fbf',
      '#ffffff',
      '18px',
    ]);
    expect(document.documentElement.style.colorScheme).toBe('light');
    expect(document.body.style.background).toBe('var(--bg)');
    applyAppearance(appearance({ theme: 'dracula' }));
    expect([rootVar('--bg'), rootVar('--accent'), document.documentElement.style.colorScheme]).toEqual(['#282a36', '#bd93f9', 'dark']);
  });

  it('answers true only when the background or text colour changed, and repairs against the new theme', () => {
    applyAppearance(appearance());
    expect(applyAppearance(appearance({ theme: 'midnight' }))).toBe(true);
    expect(applyAppearance(appearance({ theme: 'midnight', palette: 'vivid', accent: '#ffd60a', fontSize: 20 }))).toBe(false);
    // Navy text is mixed toward the theme's text colour on black; on Daylight it is readable as it is.
    expect(readableOnTheme('#000080')).not.toBe('#000080');
    expect(applyAppearance(appearance({ theme: 'daylight' }))).toBe(true);
    expect(readableOnTheme('#000080')).toBe('#000080');
  });
});

describe('the shipped fonts', () => {
  it('hold exactly their subsets, each in two weights, JetBrains Mono’s cyrillic-ext inline', () => {
    const faces = (family: keyof typeof FONT_FILES) => FONT_FILES[family].map((file) => `${file.subset} ${file.weight}`);
    const both = (subsets: string[]) => subsets.flatMap((subset) => [`${subset} 400`, `${subset} 700`]);
    expect(faces('JetBrains Mono')).toEqual(both(['latin', 'latin-ext', 'cyrillic', 'cyrillic-ext', 'greek']));
    expect(faces('Cascadia Code')).toEqual(both(['latin', 'latin-ext', 'cyrillic', 'cyrillic-ext', 'greek', 'symbols2']));
    const inline = Object.values(FONT_FILES)
      .flat()
      .filter((file) => file.url.startsWith('data:'));
    expect(inline.map((file) => `${file.subset} ${file.weight}`)).toEqual(['cyrillic-ext 400', 'cyrillic-ext 700']);
    expect(inline.every((file) => file.url.startsWith('data:font/woff2;base64,'))).toBe(true);
  });

  it('registers a family once, with ranges and swap, and only a shipped one', () => {
    const added: { family: string; source: string; descriptors: FontFaceDescriptors }[] = [];
    class FakeFace {
      constructor(family: string, source: string, descriptors: FontFaceDescriptors) {
        added.push({ family, source, descriptors });
      }
    }
    vi.stubGlobal('FontFace', FakeFace);
    const add = vi.fn();
    Object.defineProperty(document, 'fonts', { value: { add }, configurable: true });
    applyAppearance(appearance({ font: 'Hack' }));
    expect(new Set(added.map((face) => face.family))).toEqual(new Set(['JetBrains Mono']));
    applyAppearance(appearance({ font: 'Cascadia Code' }));
    applyAppearance(appearance({ font: 'Cascadia Code' }));
    expect(added).toHaveLength(22);
    expect(add).toHaveBeenCalledTimes(22);
    const symbols = added.find((face) => face.family === 'Cascadia Code' && face.descriptors.unicodeRange?.includes('U+2500-259F'));
    expect(symbols?.descriptors).toEqual({
      weight: '400',
      unicodeRange: 'U+2000-2001, U+2004-2008, U+200A, U+23B8-23BD, U+2500-259F',
      display: 'swap',
    });
    expect(symbols?.source).toMatch(/^url\(".*cascadia-code-symbols2-400-normal\.woff2.*"\) format\("woff2"\)$/);
    vi.unstubAllGlobals();
  });
});

describe('the page appearance', () => {
  it('installs the colour classes once and tells dark themes from the light one', () => {
    const appearance = pageAppearance(async () => {});
    pageAppearance(async () => {});
    expect(document.adoptedStyleSheets).toHaveLength(1);
    expect([...document.adoptedStyleSheets[0].cssRules].some((rule) => rule.cssText.includes('var(--ansi-9)'))).toBe(true);
    expect(['quillmere', 'daylight', 'contrast', 'unknown'].map((id) => appearance.isDarkTheme(id))).toEqual([true, false, true, true]);
  });

  it('finds no installed fonts without a 2D canvas, and remembers that', () => {
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    expect(installedFonts()).toEqual([]);
    expect(installedFonts()).toEqual([]);
    expect(getContext).toHaveBeenCalledTimes(1);
  });
});
