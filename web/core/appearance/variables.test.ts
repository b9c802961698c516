import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { defaultAppearance, type AppearanceSettings, type PaletteId, type ThemeId } from '../settings/settings';
import { FALLBACK_FONTS } from './fonts';
import { PALETTES, paletteById } from './palettes';
import { THEMES, themeById } from './themes';
import { contrastRatio } from '../text/colors';
import { accentTextColour, FOCUS_MIN_CONTRAST, themeVariables } from './variables';

const appearance = (change: Partial<AppearanceSettings> = {}): AppearanceSettings => ({ ...defaultAppearance(), ...change });
const ansi = (variables: Record<string, string>) => Array.from({ length: 16 }, (_, i) => variables[`--ansi-${i}`]);

describe('the focus ring', () => {
  const accents = ['', '#e0b86a', '#202020', '#ffff00', '#3050ff', '#f7f6f2'];
  it.each(THEMES.flatMap((theme) => accents.map((accent) => [theme.id, accent] as const)))(
    'on %s with accent %j stands out 3:1 from every surface',
    (theme, accent) => {
      const variables = themeVariables(appearance({ theme, accent }));
      for (const surface of ['--bg', '--surface', '--surface-raised']) {
        expect(contrastRatio(variables['--focus'], variables[surface])).toBeGreaterThanOrEqual(FOCUS_MIN_CONTRAST);
      }
    },
  );
});

describe('themeVariables', () => {
  it('gives every run-time variable of the default appearance', () => {
    expect(themeVariables(defaultAppearance())).toEqual({
      '--bg': '#0f1115',
      '--surface': '#14171c',
      '--surface-raised': '#1b1f26',
      '--border': '#262b34',
      '--border-strong': '#343a45',
      '--fg': '#c9ccd3',
      '--fg-bright': '#eef0f4',
      '--muted': '#7d8491',
      '--echo': '#8a93a3',
      '--accent': '#e0b86a',
      '--on-accent': '#1a1408',
      '--ok': '#7fb77e',
      '--warn': '#d6b56d',
      '--error': '#ef8a8a',
      '--off': '#6c7280',
      '--focus': '#e0b86a',
      '--shadow': 'rgb(0 0 0 / 0.45)',
      '--backdrop': 'rgb(5 6 8 / 0.6)',
      '--font-mono': '"JetBrains Mono", "Cascadia Mono", Consolas, "SF Mono", Menlo, "Noto Sans Mono", monospace',
      '--font-size': '15px',
      '--line-height': '1.4',
      '--ansi-0': '#4a4f5a',
      '--ansi-1': '#d26a6a',
      '--ansi-2': '#7fb77e',
      '--ansi-3': '#d6b56d',
      '--ansi-4': '#6f9fd8',
      '--ansi-5': '#b58ad6',
      '--ansi-6': '#6fbcc4',
      '--ansi-7': '#c9ccd3',
      '--ansi-8': '#6c7280',
      '--ansi-9': '#ef8a8a',
      '--ansi-10': '#a3d69a',
      '--ansi-11': '#f0d58c',
      '--ansi-12': '#93bdf0',
      '--ansi-13': '#d3aef0',
      '--ansi-14': '#93dbe0',
      '--ansi-15': '#eef0f4',
    });
  });

  it.each([
    { theme: 'quillmere', bg: '#0f1115', fg: '#c9ccd3', accent: '#e0b86a', onAccent: '#1a1408', off: '#6c7280', look: 'dark' },
    { theme: 'midnight', bg: '#000000', fg: '#bcc1ca', accent: '#9db8e8', onAccent: '#0a1020', off: '#4d535e', look: 'dark' },
    { theme: 'daylight', bg: '#f7f6f2', fg: '#2b2d33', accent: '#8c5a0e', onAccent: '#ffffff', off: '#9aa0a8', look: 'light' },
    { theme: 'contrast', bg: '#000000', fg: '#ffffff', accent: '#ffd60a', onAccent: '#000000', off: '#9a9a9a', look: 'dark' },
    { theme: 'nord', bg: '#2e3440', fg: '#d8dee9', accent: '#88c0d0', onAccent: '#2e3440', off: '#5c667a', look: 'dark' },
    { theme: 'dracula', bg: '#282a36', fg: '#f8f8f2', accent: '#bd93f9', onAccent: '#1e1f29', off: '#6272a4', look: 'dark' },
  ] as const)('theme $theme: its roles, and the $look shadow and backdrop', ({ theme, bg, fg, accent, onAccent, off, look }) => {
    const variables = themeVariables(appearance({ theme }));
    expect([variables['--bg'], variables['--fg'], variables['--accent'], variables['--on-accent'], variables['--off']]).toEqual([
      bg,
      fg,
      accent,
      onAccent,
      off,
    ]);
    const shade = look === 'dark' ? ['rgb(0 0 0 / 0.45)', 'rgb(5 6 8 / 0.6)'] : ['rgb(40 35 25 / 0.18)', 'rgb(60 55 45 / 0.25)'];
    expect([variables['--shadow'], variables['--backdrop']]).toEqual(shade);
    expect(Object.keys(variables)).toHaveLength(37);
  });

  // The colours that had to move toward the theme's text colour; every other one is the palette's own,
  // from its light set on the light theme and its dark set elsewhere.
  it.each([
    ['soft', 'quillmere', {}],
    ['soft', 'midnight', {}],
    ['soft', 'daylight', { 8: '#787c85' }],
    ['soft', 'contrast', {}],
    ['soft', 'nord', { 0: '#585d68', 8: '#828895' }],
    ['soft', 'dracula', { 0: '#5b6069', 8: '#7a7f8b' }],
    ['classic', 'quillmere', { 0: '#4a4a4b', 8: '#747475' }],
    ['classic', 'midnight', {}],
    ['classic', 'daylight', { 10: '#208f21', 14: '#128f90' }],
    ['classic', 'contrast', {}],
    ['classic', 'nord', { 0: '#5b5c5f', 1: '#cb7c81', 4: '#6685db', 5: '#bc76c1', 8: '#8b8d90' }],
    ['classic', 'dracula', { 0: '#626260', 1: '#cd6160', 4: '#5b7ddb', 5: '#b75bb7', 8: '#868685' }],
    ['vivid', 'quillmere', {}],
    ['vivid', 'midnight', {}],
    ['vivid', 'daylight', { 2: '#3d8f2b', 10: '#448737', 11: '#a5770a', 12: '#397ed6', 14: '#1c8d9d' }],
    ['vivid', 'contrast', {}],
    ['vivid', 'nord', { 0: '#596070', 8: '#818899' }],
    ['vivid', 'dracula', { 8: '#798090' }],
    ['clear', 'quillmere', {}],
    ['clear', 'midnight', {}],
    ['clear', 'daylight', { 10: '#04936d', 11: '#948105', 13: '#bc5a8e', 14: '#3788b7' }],
    ['clear', 'contrast', {}],
    ['clear', 'nord', { 0: '#5e636e', 8: '#838995' }],
    ['clear', 'dracula', {}],
  ] as [PaletteId, ThemeId, Record<number, string>][])('palette %s on theme %s', (palette, theme, moved) => {
    const own = themeById(theme).dark ? paletteById(palette).dark : paletteById(palette).light;
    expect(ansi(themeVariables(appearance({ theme, palette })))).toEqual(own.map((colour, i) => moved[i] ?? colour));
  });

  it('draws an unknown theme and palette as the first of their tables', () => {
    const unknown = appearance({ theme: 'sepia' as ThemeId, palette: 'neon' as PaletteId });
    expect(themeVariables(unknown)).toEqual(themeVariables(defaultAppearance()));
  });

  it.each([
    { font: 'JetBrains Mono', size: 15, height: 1.4, mono: '"JetBrains Mono", ' + FALLBACK_FONTS },
    { font: 'Cascadia Code', size: 10, height: 1, mono: '"Cascadia Code", "JetBrains Mono", ' + FALLBACK_FONTS },
    { font: 'Hack', size: 32, height: 2.25, mono: '"Hack", "JetBrains Mono", ' + FALLBACK_FONTS },
  ])('writes font $font at $size px with line height $height', ({ font, size, height, mono }) => {
    const variables = themeVariables(appearance({ font, fontSize: size, lineHeight: height }));
    expect([variables['--font-mono'], variables['--font-size'], variables['--line-height']]).toEqual([mono, `${size}px`, String(height)]);
  });
});

describe('the custom accent', () => {
  it.each([
    { accent: '#ffd60a', text: '#14110a' },
    { accent: '#1f3fbf', text: '#ffffff' },
    { accent: '#ffffff', text: '#14110a' },
    { accent: '#000000', text: '#ffffff' },
    // Luminance 0.1845 and 0.1714, either side of the 0.18 line.
    { accent: '#777777', text: '#14110a' },
    { accent: '#737373', text: '#ffffff' },
  ])('$accent takes $text', ({ accent, text }) => {
    expect(accentTextColour(accent)).toBe(text);
    const variables = themeVariables(appearance({ theme: 'daylight', accent }));
    expect([variables['--accent'], variables['--on-accent']]).toEqual([accent, text]);
  });

  it('gives way to the theme’s own pair when cleared', () => {
    const variables = themeVariables(appearance({ theme: 'nord', accent: null }));
    expect([variables['--accent'], variables['--on-accent']]).toEqual(['#88c0d0', '#2e3440']);
  });
});

// WCAG contrast worked out here, apart from the code that adjusts the colours.
function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5]
    .map((at) => parseInt(hex.slice(at, at + 2), 16) / 255)
    .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
function contrast(a: string, b: string): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

describe('readability of the game colours', () => {
  const pairs = THEMES.flatMap((theme) => PALETTES.map((palette) => ({ theme: theme.id, palette: palette.id, bg: theme.colors.bg })));
  it.each(pairs)('$palette on $theme: 1 to 15 reach 3.5:1 and black 1.8:1', ({ theme, palette, bg }) => {
    const colours = ansi(themeVariables(appearance({ theme, palette })));
    expect(contrast(colours[0], bg)).toBeGreaterThanOrEqual(1.8);
    for (const colour of colours.slice(1)) expect(contrast(colour, bg), colour).toBeGreaterThanOrEqual(3.5);
  });
});

describe('the page style sheet', () => {
  const sheet = readFileSync(new URL('../../components/page/page.css', import.meta.url), 'utf8');
  const root = sheet.slice(sheet.indexOf(':root'), sheet.indexOf('}'));
  const declared = Object.fromEntries([...root.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]));

  it('starts in the default look, with the fixed fallback fonts alone', () => {
    const expected = { ...themeVariables(defaultAppearance()), '--font-mono': FALLBACK_FONTS };
    for (const [name, value] of Object.entries(expected)) expect(declared[name], name).toBe(value);
    expect(root).toMatch(/color-scheme: dark;/);
  });
});
