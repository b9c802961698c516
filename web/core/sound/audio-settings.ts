// The audio member of the settings: levels, mutes and the quiet-in-background switch.
import { clamp, isRecord, member } from '../values';

export interface AudioMutes {
  master: boolean;
  ambience: boolean;
  effects: boolean;
  music: boolean;
}

export interface AudioSettings {
  /** Levels 0..1. */
  master: number;
  ambience: number;
  effects: number;
  music: number;
  muted: AudioMutes;
  /** Silence everything while the window does not have the focus. */
  quietInBackground: boolean;
}

const LEVELS = ['master', 'ambience', 'effects', 'music'] as const;

export function defaultAudioSettings(): AudioSettings {
  return {
    master: 0.5,
    ambience: 0.7,
    effects: 0.8,
    music: 0.6,
    muted: { master: false, ambience: false, effects: false, music: false },
    quietInBackground: true,
  };
}

export function normalizeAudioSettings(stored: unknown): AudioSettings {
  const settings = defaultAudioSettings();
  if (!isRecord(stored)) return settings;
  const muted = member(stored, 'muted');
  for (const stage of LEVELS) {
    const level = member(stored, stage);
    if (typeof level === 'number' && Number.isFinite(level)) settings[stage] = clamp(level, 0, 1);
    // A stored flag counts when it is truthy, as the mixer wrote it.
    settings.muted[stage] = Boolean(member(muted, stage));
  }
  const quiet = member(stored, 'quietInBackground');
  if (typeof quiet === 'boolean') settings.quietInBackground = quiet;
  return settings;
}
