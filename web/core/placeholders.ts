// The do-nothing stand-ins for the subsystems not built yet. Each subsystem that lands replaces its
// stand-in where the page is composed (`web/main.ts`) and removes it here.
import type { LuaAliasRunner } from './automation/input-runner';
import type { EngineLineSide } from './automation/line-side';
import { LuaStopped, type LuaBridgeFactory } from './lua/lua-bridge-api';
import type { BackdropSide, ScreenSide } from './screens/screen-side';
import type { MediaPlayerApi } from './sound/media-player-api';
import type { SoundLibraryApi } from './sound/sound-library-api';
import type { TabLineHandling } from './tab/line-handling';
import type { TabParts } from './tab/parts';

/** Until the Lua bridge exists no bridge is made: `usesLua` is false for every tab. */
export const placeholderLuaBridge: LuaBridgeFactory = () => {
  throw new LuaStopped();
};

/** Until the Lua bridge exists: Lua never runs, so Lua aliases are skipped. */
export const placeholderLuaAliasRunner: LuaAliasRunner<never> = {
  alive: false,
  runAlias: async () => [],
};

/** Until the engine's line side exists: no Lua, no key bindings, no items to name or folders to switch. */
export const placeholderEngineLineSide: EngineLineSide = {
  usesLua: () => false,
  scripts: () => [],
  key: () => null,
  find: () => null,
  setFolder: () => false,
};

/** Until the line handling exists: lines pass untouched, no timers or storage sync. */
export const placeholderLineHandling = (): TabLineHandling => ({
  onLine: () => undefined,
  completions: () => [],
  gmcp() {},
  restartTimers() {},
  stopTimers() {},
  pushVars() {},
  syncStorage: async () => {},
  storageChanged() {},
  storageUpdated() {},
});

export const placeholderMediaPlayer = (): MediaPlayerApi => ({ reset() {}, play() {}, gmcp: () => false, lua() {}, dispose() {} });

export const placeholderSoundLibrary = (): SoundLibraryApi => ({ list: async () => [] });

export const placeholderScreens = (): ScreenSide => ({
  preload() {},
  coming() {},
  hold: () => false,
  releaseHeld() {},
  rest() {},
  drop() {},
});

export const placeholderBackdrop = (): BackdropSide => ({
  backgroundsHere: false,
  background() {},
  refreshBackground() {},
  quit() {},
  dropBackground() {},
});

/** Every part a tab owns that its subsystem does not give yet. */
export function placeholderParts(): Omit<TabParts, 'log' | 'login' | 'map' | 'meter'> {
  return {
    luaBridge: placeholderLuaBridge,
    engineSide: () => placeholderEngineLineSide,
    lines: placeholderLineHandling,
    sound: placeholderMediaPlayer(),
    library: placeholderSoundLibrary(),
    screens: placeholderScreens,
    backdrop: placeholderBackdrop,
  };
}
