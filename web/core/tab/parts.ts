// The parts one tab owns, made once at its construction by the page's composition root
// (`web/main.ts`), which builds each from its subsystem.
import type { AutomationEngine } from '../automation/engine';
import type { EngineLineSide } from '../automation/line-side';
import type { LoginWatcherFactory } from '../login/login-watcher-api';
import type { LogWriterApi } from '../logs/log-writer-api';
import type { LuaBridgeFactory } from '../lua/lua-bridge-api';
import type { MapHost } from '../map/tab-map';
import type { MeterHost } from '../meter/tab-meter';
import type { MapSide, MeterSide } from '../panes/pane-sides';
import type { BackdropSide, ScreenSide } from '../screens/screen-side';
import type { BackdropHost } from '../screens/tab-backdrop';
import type { ScreenHost } from '../screens/tab-screens';
import type { MediaPlayerApi } from '../sound/media-player-api';
import type { SoundLibraryApi } from '../sound/sound-library-api';
import type { TabLineHandling } from './line-handling';
import type { Tab } from './tab.svelte';

export interface TabParts {
  login: LoginWatcherFactory;
  luaBridge: LuaBridgeFactory;
  /** Asked of the tab's own automation engine. */
  engineSide: (engine: AutomationEngine) => EngineLineSide;
  /** Made for the tab once it is constructed. */
  lines: (tab: Tab) => TabLineHandling;
  sound: MediaPlayerApi;
  library: SoundLibraryApi;
  log: LogWriterApi;
  /** Made for the tab once it is constructed, as the map is. */
  screens: (tab: ScreenHost) => ScreenSide;
  backdrop: (tab: BackdropHost) => BackdropSide;
  /** Made for the tab once it is constructed, as the line handling is. */
  map: (tab: MapHost) => MapSide;
  meter: (tab: MeterHost) => MeterSide;
}
