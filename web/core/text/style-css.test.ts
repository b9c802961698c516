import { afterEach, describe, expect, it } from 'vitest';
import { ANSI_CLASS_CSS, explicitForeground, styleToCss } from './style-css';
import { setThemeColors } from './colors';
import { defaultStyle, type AnsiColor, type TextStyle } from './styles';

const pal = (index: number): AnsiColor => ({ kind: 'palette', index });
const rgb = (value: number): AnsiColor => ({ kind: 'rgb', value });
const style = (over: Partial<TextStyle>): TextStyle => ({ ...defaultStyle(), ...over });

afterEach(() => {
  setThemeColors('#0f1115', '#c9ccd3');
});

describe('styleToCss', () => {
  it.each([
    { name: 'default', style: style({}), cls: '', css: '' },
    { name: 'bold palette 1 lifts to 9', style: style({ bold: true, fg: pal(1) }), cls: 'nf9', css: '' },
    { name: 'bold without colour', style: style({ bold: true }), cls: 'nfb', css: '' },
    { name: 'bold palette 9 stays', style: style({ bold: true, fg: pal(9) }), cls: 'nf9', css: '' },
    { name: 'bold background 1 stays', style: style({ bold: true, bg: pal(1) }), cls: 'nfb nb1', css: '' },
    {
      name: 'flags in order',
      style: style({ fg: pal(2), bg: pal(4), dim: true, italic: true, underline: true }),
      cls: 'nf2 nb4 ndm nit nul',
      css: '',
    },
    { name: '256-colour foreground alone is adjusted', style: style({ fg: pal(16) }), cls: '', css: 'color:#797a7f' },
    {
      name: '256-colour on 256-colour is not adjusted',
      style: style({ fg: pal(16), bg: pal(17) }),
      cls: '',
      css: 'color:#000000;background:#00005f',
    },
    {
      name: 'true colour on a theme background is not adjusted',
      style: style({ fg: rgb(0x000001), bg: pal(0) }),
      cls: 'nb0',
      css: 'color:#000001',
    },
    { name: 'readable true colour unchanged', style: style({ fg: rgb(0xffd60a) }), cls: '', css: 'color:#ffd60a' },
    {
      name: 'explicit background never adjusted',
      style: style({ bg: rgb(0x010203), italic: true }),
      cls: 'nit',
      css: 'background:#010203',
    },
    { name: 'inverse without colours', style: style({ inverse: true }), cls: '', css: 'color:var(--bg);background:var(--fg)' },
    {
      name: 'inverse bold without colours',
      style: style({ inverse: true, bold: true }),
      cls: '',
      css: 'color:var(--bg);background:var(--fg-bright)',
    },
    {
      name: 'inverse swaps palette colours, foreground lifted',
      style: style({ inverse: true, bold: true, fg: pal(1), bg: pal(2) }),
      cls: '',
      css: 'color:var(--ansi-2);background:var(--ansi-9)',
    },
    { name: 'inverse never adjusts', style: style({ inverse: true, fg: pal(16) }), cls: '', css: 'color:var(--bg);background:#000000' },
    {
      name: 'inverse with flags',
      style: style({ inverse: true, bg: rgb(0x123456), dim: true, italic: true, underline: true }),
      cls: '',
      css: 'color:#123456;background:var(--fg);opacity:.65;font-style:italic;text-decoration:underline',
    },
  ])('$name', ({ style: input, cls, css }) => {
    expect(styleToCss(input)).toEqual({ cls, css });
  });
});

describe('explicitForeground', () => {
  it.each([
    { name: 'no foreground', style: style({}), color: null },
    { name: 'theme slot', style: style({ fg: pal(3) }), color: null },
    { name: 'bold lifts into a theme slot', style: style({ fg: pal(7), bold: true }), color: null },
    { name: '256-colour', style: style({ fg: pal(196) }), color: '#ff0000' },
    { name: 'true colour', style: style({ fg: rgb(0xabcdef) }), color: '#abcdef' },
    { name: 'with a background', style: style({ fg: rgb(0xabcdef), bg: pal(1) }), color: null },
    { name: 'inverse', style: style({ fg: rgb(0xabcdef), inverse: true }), color: null },
  ])('$name', ({ style: input, color }) => {
    expect(explicitForeground(input)).toBe(color);
  });
});

it('ANSI_CLASS_CSS is the span rules, byte for byte', () => {
  let expected = '';
  for (let n = 0; n < 16; n++) expected += `.nf${n}{color:var(--ansi-${n})}.nb${n}{background:var(--ansi-${n})}`;
  expected += '.nfb{color:var(--fg-bright)}.ndm{opacity:.65}.nit{font-style:italic}.nul{text-decoration:underline}';
  expect(ANSI_CLASS_CSS).toBe(expected);
  expect(ANSI_CLASS_CSS.startsWith('.nf0{color:var(--ansi-0)}.nb0{background:var(--ansi-0)}.nf1{')).toBe(true);
});
