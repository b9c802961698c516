// The four sets of ANSI game colours, each with sixteen for dark themes and sixteen for the light
// one; index = ANSI colour 0 to 15 (normal, then bright).
import type { PaletteId } from '../settings/settings';

export interface AnsiPalette {
  id: PaletteId;
  name: string;
  note: string;
  dark: readonly string[];
  light: readonly string[];
}

export const PALETTES: readonly AnsiPalette[] = [
  {
    id: 'soft',
    name: 'Soft',
    note: 'Gentle colours that sit together calmly',
    dark: ['#4a4f5a', '#d26a6a', '#7fb77e', '#d6b56d', '#6f9fd8', '#b58ad6', '#6fbcc4', '#c9ccd3',
      '#6c7280', '#ef8a8a', '#a3d69a', '#f0d58c', '#93bdf0', '#d3aef0', '#93dbe0', '#eef0f4'],
    light: ['#5f636b', '#b0413e', '#3f7f3a', '#8a6a10', '#2f5fa8', '#7d4ba8', '#2a7f87', '#2b2d33',
      '#80858e', '#cc4a45', '#2f8f2f', '#9a7600', '#2f6fd0', '#9a4fc8', '#1a8f99', '#0f1114'],
  },
  {
    id: 'classic',
    name: 'Classic',
    note: 'The traditional terminal colours MUDs were made with',
    dark: ['#3c3c3c', '#c23b3b', '#3fae3f', '#c08a2e', '#4a6fd8', '#b04ab0', '#2fb0b0', '#b8b8b8',
      '#6a6a6a', '#ff6b6b', '#6be36b', '#f2e46b', '#7b8cff', '#f07bf0', '#6be8e8', '#f5f5f5'],
    light: ['#555555', '#a01818', '#1d7d1d', '#8a5a00', '#1f3fbf', '#8a1f8a', '#0f7f7f', '#333333',
      '#777777', '#d02828', '#1f9a1f', '#9a7a00', '#3050e0', '#b02fb0', '#0f9a9a', '#000000'],
  },
  {
    id: 'vivid',
    name: 'Vivid',
    note: 'Richer, more saturated colours that pop',
    dark: ['#4b5263', '#ef6b73', '#8bd36b', '#f2c46d', '#61afef', '#c678dd', '#56c8d8', '#d7dae0',
      '#6b7385', '#ff8a92', '#a9e88c', '#ffd98a', '#8cc8ff', '#dc9cf0', '#84e0ec', '#ffffff'],
    light: ['#5c6370', '#d1344a', '#3f9a2a', '#b07800', '#1f6fd1', '#9b3fc2', '#0f8fa0', '#2b2f36',
      '#7a818f', '#e5485c', '#4fae38', '#c48a00', '#3a87e8', '#b55ad8', '#18a5b8', '#0d0f12'],
  },
  {
    id: 'clear',
    name: 'Colour-blind friendly',
    note: 'Red and green become orange and teal, easy to tell apart',
    dark: ['#505560', '#e8853f', '#3fb894', '#e6d55a', '#4f9fe0', '#d48ab8', '#7cc8f0', '#d0d3d9',
      '#7a808c', '#ff9a5c', '#5fd6ae', '#f5e97a', '#7cbcf5', '#ecaad2', '#a8dcf7', '#ffffff'],
    light: ['#5a5e66', '#c2410c', '#00785a', '#8a7600', '#005a9c', '#a3477f', '#1f7fb5', '#2b2d33',
      '#7d828b', '#d55e00', '#009e73', '#a08a00', '#0072b2', '#cc5f98', '#3a9fd8', '#000000'],
  },
];

/** The palette with that id, else the first. */
export function paletteById(id: string): AnsiPalette {
  return PALETTES.find((palette) => palette.id === id) ?? PALETTES[0];
}
