// A request to play one sound, shared by the game's Client.Media messages, automation actions
// and Lua scripts.

export type SoundChannel = 'ambience' | 'effects' | 'music';

export interface SoundRequest {
  channel: SoundChannel;
  /** The file's name inside the MUD's sound folder, "/" between sub-folders. */
  name: string;
  /** The file's full address, when it has to be downloaded. */
  url?: string;
  /** 0..1. */
  volume: number;
  /** 1 plays once, -1 loops until stopped, n > 1 plays n times. */
  loops: number;
  key?: string;
  tag?: string;
  fadein?: number;
  fadeout?: number;
  start?: number;
  continue?: boolean;
  priority?: number;
}
