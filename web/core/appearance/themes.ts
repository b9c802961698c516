// The six colour themes: fifteen roles each, every colour "#" and six lower-case hex digits.
import type { ThemeId } from '../settings/settings';

export interface ThemeColors {
  bg: string;
  surface: string;
  raised: string;
  border: string;
  borderStrong: string;
  fg: string;
  fgBright: string;
  muted: string;
  echo: string;
  accent: string;
  onAccent: string;
  ok: string;
  warn: string;
  error: string;
  off: string;
}

export interface Theme {
  id: ThemeId;
  name: string;
  /** One line shown under the name. */
  note: string;
  dark: boolean;
  colors: ThemeColors;
}

/** The roles in order, each with the style variable it becomes. */
export const THEME_ROLE_VARIABLES: readonly (readonly [keyof ThemeColors, string])[] = [
  ['bg', '--bg'],
  ['surface', '--surface'],
  ['raised', '--surface-raised'],
  ['border', '--border'],
  ['borderStrong', '--border-strong'],
  ['fg', '--fg'],
  ['fgBright', '--fg-bright'],
  ['muted', '--muted'],
  ['echo', '--echo'],
  ['accent', '--accent'],
  ['onAccent', '--on-accent'],
  ['ok', '--ok'],
  ['warn', '--warn'],
  ['error', '--error'],
  ['off', '--off'],
];

type Row = readonly [ThemeId, string, string, boolean, readonly string[]];

// Colours in the order of THEME_ROLE_VARIABLES.
const ROWS: readonly Row[] = [
  [
    'quillmere',
    'Quillmere',
    'Dark, with a warm lamplight accent',
    true,
    [
      '#0f1115',
      '#14171c',
      '#1b1f26',
      '#262b34',
      '#343a45',
      '#c9ccd3',
      '#eef0f4',
      '#7d8491',
      '#8a93a3',
      '#e0b86a',
      '#1a1408',
      '#7fb77e',
      '#d6b56d',
      '#ef8a8a',
      '#6c7280',
    ],
  ],
  [
    'midnight',
    'Midnight',
    'True black, for late nights and OLED screens',
    true,
    [
      '#000000',
      '#08090b',
      '#111317',
      '#1c1f25',
      '#2a2e36',
      '#bcc1ca',
      '#e9ecf1',
      '#777e8a',
      '#7e8796',
      '#9db8e8',
      '#0a1020',
      '#7fb77e',
      '#d6b56d',
      '#ef8a8a',
      '#4d535e',
    ],
  ],
  [
    'daylight',
    'Daylight',
    'Light and calm, for bright rooms',
    false,
    [
      '#f7f6f2',
      '#efede7',
      '#e5e2da',
      '#d8d4ca',
      '#c2bdb1',
      '#2b2d33',
      '#101216',
      '#686c75',
      '#5b6270',
      '#8c5a0e',
      '#ffffff',
      '#2f7d32',
      '#8f6200',
      '#b3261e',
      '#9aa0a8',
    ],
  ],
  [
    'contrast',
    'High contrast',
    'The most readable: white on black, strong edges',
    true,
    [
      '#000000',
      '#000000',
      '#141414',
      '#8a8a8a',
      '#c8c8c8',
      '#ffffff',
      '#ffffff',
      '#cfcfcf',
      '#d6dcff',
      '#ffd60a',
      '#000000',
      '#6dff6d',
      '#ffd60a',
      '#ff7070',
      '#9a9a9a',
    ],
  ],
  [
    'nord',
    'Nord',
    'The popular arctic blue-grey theme',
    true,
    [
      '#2e3440',
      '#343a47',
      '#3b4252',
      '#434c5e',
      '#4c566a',
      '#d8dee9',
      '#eceff4',
      '#a1aabb',
      '#a7b0c0',
      '#88c0d0',
      '#2e3440',
      '#a3be8c',
      '#ebcb8b',
      '#bf616a',
      '#5c667a',
    ],
  ],
  [
    'dracula',
    'Dracula',
    'The popular dark purple theme',
    true,
    [
      '#282a36',
      '#21222c',
      '#343746',
      '#3a3d4e',
      '#4d5066',
      '#f8f8f2',
      '#ffffff',
      '#8f98c4',
      '#a0a8d0',
      '#bd93f9',
      '#1e1f29',
      '#50fa7b',
      '#f1fa8c',
      '#ff5555',
      '#6272a4',
    ],
  ],
];

function theme([id, name, note, dark, colours]: Row): Theme {
  const colors = Object.fromEntries(THEME_ROLE_VARIABLES.map(([role], i) => [role, colours[i]])) as unknown as ThemeColors;
  return { id, name, note, dark, colors };
}

export const THEMES: readonly Theme[] = ROWS.map(theme);

/** The theme with that id, else the first. */
export function themeById(id: string): Theme {
  return THEMES.find((theme) => theme.id === id) ?? THEMES[0];
}
