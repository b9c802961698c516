// The desktop app's folders as the player is told of them: the host's own paths once `app_info` has
// named them, else where they usually are.
import type { AppInfo } from './updates/page-updates';

export interface AppFolders {
  /** Sound packs, one folder per MUD inside. */
  readonly sounds: string;
  readonly logs: string;
}

/** Until the host answers, and when it knows no Documents folder. */
export const USUAL_FOLDERS: AppFolders = {
  sounds: '~/Documents/Quillmere/sounds',
  logs: '~/Documents/Quillmere/logs',
};

const named = (text: unknown): string | null => (typeof text === 'string' && text !== '' ? text : null);

export function appFolders(info: AppInfo | null): AppFolders {
  return {
    sounds: named(info?.sounds) ?? USUAL_FOLDERS.sounds,
    logs: named(info?.logs) ?? USUAL_FOLDERS.logs,
  };
}
