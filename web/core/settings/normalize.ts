// The settings as stored, made valid at load: every record is rebuilt from its listed keys alone.
import { normalizeAudioSettings } from '../sound/audio-settings';
import { boolOr, clamp, member } from '../values';
import {
  DEFAULT_FONT,
  LOG_DAY_OPTIONS,
  MAX_FONT_NAME_LENGTH,
  PALETTE_IDS,
  SETTINGS_BOUNDS,
  SETTINGS_STEPS,
  THEME_IDS,
  defaultAppearance,
  defaultInput,
  defaultOutput,
  type AppearanceSettings,
  type Bounds,
  type ClientSettings,
  type InputSettings,
  type OutputSettings,
  type PaletteId,
  type ThemeId,
} from './settings';

/** Decimals a quotient is corrected to before rounding: 1.15 / 0.1 is 11.4999…, meant as 11.5. */
const QUOTIENT_DECIMALS = 9;
/** Decimals a stepped value is written with, which removes the error of binary fractions. */
const STEPPED_DECIMALS = 4;

/** A stored number clamped to its bounds and rounded to its step (halves up); anything else is the default. */
export function clampSetting(value: unknown, [low, high]: Bounds, fallback: number, step = 0): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return fallback;
  const clamped = clamp(value, low, high);
  if (step === 0) return clamped;
  const steps = Math.round(Number((clamped / step).toFixed(QUOTIENT_DECIMALS)));
  return Number((steps * step).toFixed(STEPPED_DECIMALS));
}

const FONT_NAME = /^[\p{L}\p{Nd} ._-]+$/u;

/** A font family name that can never break out of the page's font list, or null. */
export function normalizeFontName(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const name = value.trim();
  return name !== '' && name.length <= MAX_FONT_NAME_LENGTH && FONT_NAME.test(name) ? name : null;
}

const ACCENT = /^#[0-9a-f]{6}$/i;

export function normalizeAccent(value: unknown): string | null {
  return typeof value === 'string' && ACCENT.test(value) ? value.toLowerCase() : null;
}

function oneOf<T>(options: readonly T[], value: unknown, fallback: T): T {
  return options.includes(value as T) ? (value as T) : fallback;
}

export function normalizeAppearance(stored: unknown): AppearanceSettings {
  const defaults = defaultAppearance();
  const number = (key: 'fontSize' | 'lineHeight' | 'zoom') =>
    clampSetting(member(stored, key), SETTINGS_BOUNDS[key], defaults[key], SETTINGS_STEPS[key]);
  return {
    theme: oneOf<ThemeId>(THEME_IDS, member(stored, 'theme'), defaults.theme),
    palette: oneOf<PaletteId>(PALETTE_IDS, member(stored, 'palette'), defaults.palette),
    accent: normalizeAccent(member(stored, 'accent')),
    font: normalizeFontName(member(stored, 'font')) ?? DEFAULT_FONT,
    fontSize: number('fontSize'),
    lineHeight: number('lineHeight'),
    zoom: number('zoom'),
  };
}

export function normalizeInput(stored: unknown): InputSettings {
  const defaults = defaultInput();
  return {
    keepCommand: boolOr(member(stored, 'keepCommand'), defaults.keepCommand),
    spellcheck: boolOr(member(stored, 'spellcheck'), defaults.spellcheck),
    historySize: clampSetting(member(stored, 'historySize'), SETTINGS_BOUNDS.historySize, defaults.historySize, SETTINGS_STEPS.historySize),
    saveHistory: boolOr(member(stored, 'saveHistory'), defaults.saveHistory),
    arrows: member(stored, 'arrows') === 'move' ? 'move' : 'recall',
  };
}

export function normalizeOutput(stored: unknown): OutputSettings {
  const defaults = defaultOutput();
  const flag = (key: Exclude<keyof OutputSettings, 'scrollback'>) => boolOr(member(stored, key), defaults[key]);
  return {
    scrollback: clampSetting(member(stored, 'scrollback'), SETTINGS_BOUNDS.scrollback, defaults.scrollback, SETTINGS_STEPS.scrollback),
    showEcho: flag('showEcho'),
    timestamps: flag('timestamps'),
    copyOnSelect: flag('copyOnSelect'),
    links: flag('links'),
    confirmLinks: flag('confirmLinks'),
    animatedLogin: flag('animatedLogin'),
    zoneBackgrounds: flag('zoneBackgrounds'),
  };
}

/** The stored settings made whole: every boolean keeps a stored boolean, else takes its default. */
export function normalizeSettings(stored: unknown): ClientSettings {
  const logDays = member(stored, 'logDays');
  return {
    showPickerAtLaunch: member(stored, 'showPickerAtLaunch') === true,
    logging: member(stored, 'logging') !== false,
    htmlLogs: member(stored, 'htmlLogs') === true,
    logDays: LOG_DAY_OPTIONS.find((days) => days === logDays) ?? 0,
    audio: normalizeAudioSettings(member(stored, 'audio')),
    appearance: normalizeAppearance(member(stored, 'appearance')),
    input: normalizeInput(member(stored, 'input')),
    output: normalizeOutput(member(stored, 'output')),
    confirmQuit: member(stored, 'confirmQuit') !== false,
    welcomed: member(stored, 'welcomed') === true,
    mapOpen: member(stored, 'mapOpen') === true,
    meter: member(stored, 'meter') !== false,
  };
}
