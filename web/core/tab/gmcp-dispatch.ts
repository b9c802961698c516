// Where a received GMCP message goes. Package names are compared exactly, case included; each
// part that takes the message gets its own copy.
import { copyJson } from '../connection/json-copy';
import type { JsonValue } from '../connection/connection-types';
import type { MapSide, MeterSide } from '../panes/pane-sides';
import type { BackdropSide, ScreenSide } from '../screens/screen-side';
import type { MediaPlayerApi } from '../sound/media-player-api';

export const BACKGROUND_PREFIX = 'Dovetide.Background.';

export interface GmcpTargets {
  /** The login watcher: the login is done. */
  markLoggedIn(): void;
  screens: Pick<ScreenSide, 'coming'>;
  backdrop: Pick<BackdropSide, 'background'>;
  map: MapSide;
  meter: MeterSide;
  media: Pick<MediaPlayerApi, 'gmcp'>;
  /** The tab's Lua, last: its `gmcp` table and events (the bridge sends its own plain copy). */
  lua(pkg: string, value: JsonValue): void;
}

/**
 * Dispatches one message; `game` tells whether the connection was made with the built-in game's
 * profile. The game's map and combat packages stop here; the rest go on to the media player and Lua.
 * A part that fails stops only itself: the others still get the message.
 */
export function dispatchGmcp(pkg: string, value: JsonValue, game: boolean, to: GmcpTargets): void {
  const give = (step: () => void) => {
    try {
      step();
    } catch (error) {
      console.error(`A part of the tab failed on the GMCP message ${pkg}`, error);
    }
  };
  if (pkg.startsWith('Char.')) give(() => to.markLoggedIn());
  if (pkg === 'Dovetide.Screen') {
    if (game) give(() => to.screens.coming(copyJson(value)));
  } else if (pkg.startsWith(BACKGROUND_PREFIX)) give(() => to.backdrop.background(pkg.slice(BACKGROUND_PREFIX.length), copyJson(value)));
  else if (pkg === 'Dovetide.Map') {
    if (game) give(() => to.map.mapIn(copyJson(value)));
    return;
  } else if (pkg === 'Dovetide.Combat') {
    if (game) give(() => to.meter.meterIn(copyJson(value)));
    return;
  }
  give(() => to.media.gmcp(pkg, copyJson(value)));
  give(() => to.lua(pkg, value));
}
