// Which playing sounds a stop request reaches.
import type { SoundChannel } from './sound-request';

/** What a stop request compares of a playing sound. */
export interface SoundIdentity {
  name: string;
  /** The request's key, else its name. */
  key: string;
  /** The request's tag, else "". */
  tag: string;
  /** The request's priority, else 50. */
  priority: number;
}

/** A stop request; every member optional. */
export interface SoundFilter {
  /** Absent reaches every channel. */
  channel?: SoundChannel;
  name?: string;
  key?: string;
  tag?: string;
  /** Stops sounds of this priority or lower. */
  priority?: number;
  /** Fade in milliseconds. */
  fadeout?: number;
}

export const DEFAULT_PRIORITY = 50;

/** The empty filter matches everything; tags compare without letter case. */
export function soundMatches(sound: SoundIdentity, filter: SoundFilter): boolean {
  if (filter.name && filter.name !== sound.name) return false;
  if (filter.key && filter.key !== sound.key) return false;
  if (filter.tag && filter.tag.toLowerCase() !== sound.tag.toLowerCase()) return false;
  if (filter.priority !== undefined && sound.priority > filter.priority) return false;
  return true;
}

/** The identity of a sound started by a request. */
export function soundIdentity(request: { name: string; key?: string; tag?: string; priority?: number }): SoundIdentity {
  return {
    name: request.name,
    key: request.key || request.name,
    tag: request.tag ?? '',
    priority: request.priority ?? DEFAULT_PRIORITY,
  };
}
