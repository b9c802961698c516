// One tab's library and media player, made together by the page's composition root.
import { systemClock } from '../clock';
import type { MudProfile } from '../profiles/profiles';
import { GmcpMediaPlayer, type PlayerEngine } from './media-player';
import { SoundLibrary, type SoundHostCall } from './sound-library';

export interface TabSoundOptions {
  engine: PlayerEngine;
  /** The desktop host; null in the web client. */
  host: SoundHostCall | null;
  /** The sounds folder as the player is shown it. */
  soundsFolder: () => string;
  /** Read once the tab exists. */
  tabId: () => number;
  profile: () => MudProfile | null;
  note: (text: string) => void;
}

export function tabSound(options: TabSoundOptions): { sound: GmcpMediaPlayer; library: SoundLibrary } {
  const library = new SoundLibrary({
    profile: options.profile,
    note: options.note,
    host: options.host,
    soundsFolder: options.soundsFolder,
    fetch: (address, init) => fetch(address, init),
    clock: systemClock,
  });
  return { sound: new GmcpMediaPlayer(options.tabId, library, options.engine), library };
}
