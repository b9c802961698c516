// The user's configuration of the whole client: its records, defaults and bounds.
import { defaultAudioSettings, type AudioSettings } from '../sound/audio-settings';

export const THEME_IDS = ['quillmere', 'midnight', 'daylight', 'contrast', 'nord', 'dracula'] as const;
export const PALETTE_IDS = ['soft', 'classic', 'vivid', 'clear'] as const;
export type ThemeId = (typeof THEME_IDS)[number];
export type PaletteId = (typeof PALETTE_IDS)[number];

export const DEFAULT_FONT = 'JetBrains Mono';
export const MAX_FONT_NAME_LENGTH = 64;

/** The allowed values of `logDays`, in the order they are offered; 0 keeps logs always. */
export const LOG_DAY_OPTIONS: readonly number[] = [0, 90, 30];

export type Bounds = readonly [low: number, high: number];

/** The bounds of the numeric settings; the Settings dialog and the zoom keys take their limits here. */
export const SETTINGS_BOUNDS = {
  fontSize: [10, 32],
  lineHeight: [1, 2.2],
  zoom: [0.5, 2],
  historySize: [20, 2000],
  scrollback: [1000, 100000],
} as const satisfies Record<string, Bounds>;

export const SETTINGS_STEPS = { fontSize: 1, lineHeight: 0.05, zoom: 0.1, historySize: 1, scrollback: 1 } as const;

export interface AppearanceSettings {
  theme: ThemeId;
  palette: PaletteId;
  /** "#rrggbb" in lower case, or null for the theme's own accent. */
  accent: string | null;
  font: string;
  fontSize: number;
  lineHeight: number;
  zoom: number;
}

export interface InputSettings {
  keepCommand: boolean;
  spellcheck: boolean;
  historySize: number;
  saveHistory: boolean;
  arrows: 'recall' | 'move';
}

export interface OutputSettings {
  scrollback: number;
  showEcho: boolean;
  timestamps: boolean;
  copyOnSelect: boolean;
  links: boolean;
  confirmLinks: boolean;
  animatedLogin: boolean;
  zoneBackgrounds: boolean;
}

export interface ClientSettings {
  showPickerAtLaunch: boolean;
  logging: boolean;
  htmlLogs: boolean;
  logDays: number;
  audio: AudioSettings;
  appearance: AppearanceSettings;
  input: InputSettings;
  output: OutputSettings;
  confirmQuit: boolean;
  welcomed: boolean;
  mapOpen: boolean;
  meter: boolean;
}

export function defaultAppearance(): AppearanceSettings {
  return { theme: 'quillmere', palette: 'soft', accent: null, font: DEFAULT_FONT, fontSize: 15, lineHeight: 1.4, zoom: 1 };
}

export function defaultInput(): InputSettings {
  return { keepCommand: true, spellcheck: false, historySize: 200, saveHistory: true, arrows: 'recall' };
}

export function defaultOutput(): OutputSettings {
  return {
    scrollback: 10000,
    showEcho: true,
    timestamps: false,
    copyOnSelect: true,
    links: true,
    confirmLinks: true,
    animatedLogin: true,
    zoneBackgrounds: true,
  };
}

export function defaultSettings(): ClientSettings {
  return {
    showPickerAtLaunch: false,
    logging: true,
    htmlLogs: false,
    logDays: 0,
    audio: defaultAudioSettings(),
    appearance: defaultAppearance(),
    input: defaultInput(),
    output: defaultOutput(),
    confirmQuit: true,
    welcomed: false,
    mapOpen: false,
    meter: true,
  };
}
