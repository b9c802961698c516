import { describe, expect, it } from 'vitest';
import { defaultStyle, paletteColor, rgbColor, type TextStyle } from '../text/styles';
import { colourLetterOf } from './colour-letter';
import { XTERM_LETTERS, xtermRgb } from './xterm-rgb';

const style = (fg: TextStyle['fg'], bold = false): TextStyle => ({ ...defaultStyle(), fg, bold });

describe('colourLetterOf', () => {
  it.each([
    ['no colour', style(null), 'x'],
    ['no colour, bold', style(null, true), 'x'],
    ['palette 0', style(paletteColor(0)), 'x'],
    ['palette 0 bold', style(paletteColor(0), true), 'D'],
    ['palette 1', style(paletteColor(1)), 'r'],
    ['palette 3', style(paletteColor(3)), 'y'],
    ['palette 7', style(paletteColor(7)), 'w'],
    ['palette 1 bold', style(paletteColor(1), true), 'R'],
    ['palette 7 bold', style(paletteColor(7), true), 'W'],
    ['palette 8', style(paletteColor(8)), 'D'],
    ['palette 11', style(paletteColor(11)), 'Y'],
    ['palette 15, bold too', style(paletteColor(15), true), 'W'],
    ['256-colour 208', style(paletteColor(208)), 'o'],
    ['256-colour 85', style(paletteColor(85)), 'A'],
    ['256-colour 16, no letter', style(paletteColor(16)), 'rgb(0,0,0)'],
    ['256-colour 130, no letter', style(paletteColor(130)), 'rgb(175,95,0)'],
    ['256-colour 231', style(paletteColor(231)), 'rgb(255,255,255)'],
    ['256-colour 232', style(paletteColor(232)), 'rgb(8,8,8)'],
    ['256-colour 255', style(paletteColor(255)), 'rgb(238,238,238)'],
    ['true colour', style(rgbColor(0xb08d57)), '#b08d57'],
    ['true colour with leading zeros', style(rgbColor(0x00000a)), '#00000a'],
  ])('%s', (_, given, letter) => {
    expect(colourLetterOf(given)).toBe(letter);
  });

  it('names each of the 18 letters by its own index, bold or not', () => {
    for (const [letter, index] of Object.entries(XTERM_LETTERS)) {
      expect(colourLetterOf(style(paletteColor(index)))).toBe(letter);
      expect(colourLetterOf(style(paletteColor(index), true))).toBe(letter);
    }
  });
});

describe('xtermRgb', () => {
  it.each([
    [16, 'rgb(0,0,0)'],
    [17, 'rgb(0,0,95)'],
    [21, 'rgb(0,0,255)'],
    [22, 'rgb(0,95,0)'],
    [52, 'rgb(95,0,0)'],
    [196, 'rgb(255,0,0)'],
    [208, 'rgb(255,135,0)'],
    [153, 'rgb(175,215,255)'],
    [231, 'rgb(255,255,255)'],
    [232, 'rgb(8,8,8)'],
    [244, 'rgb(128,128,128)'],
    [255, 'rgb(238,238,238)'],
  ])('%i is %s', (index, css) => {
    expect(xtermRgb(index)).toBe(css);
  });
});
