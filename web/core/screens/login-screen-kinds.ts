// The built-in game's login screens by name, and what the tab looks for around them.
import { GAME_WEB_URL } from '../build';

/** How a tab recognises a screen's name prompt and, after it, the first in-game text. */
export interface LoginScreenKind {
  /** Matched anywhere in the held text. */
  prompt: RegExp;
  /** Matched at the start of any line. */
  inGame: RegExp;
}

/** The line the game greets a player with once in, followed by its web address. */
export const GAME_NEWS_LINE = `News and updates: ${GAME_WEB_URL}`;

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

const DOVETIDE_SCREEN: LoginScreenKind = {
  prompt: /By what name do you wish to be known\?/,
  inGame: new RegExp(`^${escaped(GAME_NEWS_LINE)}|^Reconnecting\\. Type replay`, 'm'),
};

export const LOGIN_SCREEN_KINDS: Readonly<Record<string, LoginScreenKind>> = Object.freeze({
  lamplight: DOVETIDE_SCREEN,
  blood: DOVETIDE_SCREEN,
  golden: DOVETIDE_SCREEN,
  fever: DOVETIDE_SCREEN,
  lucent: DOVETIDE_SCREEN,
  wild: DOVETIDE_SCREEN,
  blackout: DOVETIDE_SCREEN,
  hunger: DOVETIDE_SCREEN,
});

/** The kind of a screen name, when it is one of the game's (an own key only). */
export function screenKindOf(name: string): LoginScreenKind | null {
  return Object.hasOwn(LOGIN_SCREEN_KINDS, name) ? LOGIN_SCREEN_KINDS[name] : null;
}

/** The longest time output is held after an announcement. */
export const SCREEN_HOLD_MS = 3000;
