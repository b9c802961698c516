// Builds a login screen from a recognised banner: its element, the view the tab controls, and
// when its prompt is drawn in.
import type { LoginScreenHandle, ScreenRows } from '../../core/screens/login-screen-types';
import type { BannerParts } from './banner-screen';
import { NarrowScreen } from './narrow-screen';
import { NARROW_THEMES, SCREEN_TITLES, type ScreenName, WIDE_THEMES, isScreenName } from './themes';
import { WideScreen } from './wide-screen';
import './screens.css';

export function hasScreen(name: string, narrow: boolean): boolean {
  return Object.hasOwn(narrow ? NARROW_THEMES : WIDE_THEMES, name);
}

export function accessibleName(name: ScreenName): string {
  return `The Dovetide login screen, ${SCREEN_TITLES[name]}: lanterns on a wire over the DOVETIDE logo, tonight's words and the credits.`;
}

function screenParts(doc: Document, name: ScreenName, narrow: boolean, still: boolean): BannerParts {
  const wrap = doc.createElement('div');
  wrap.className = `qmscr${narrow ? ' narrow' : ''}${still ? ' still motionless' : ''}`;
  wrap.dataset.screen = name;
  const cv = doc.createElement('canvas');
  cv.className = 'fx';
  cv.setAttribute('aria-hidden', 'true');
  const box = doc.createElement('div');
  box.className = 'qmscr-box';
  const term = doc.createElement('div');
  term.className = 'term';
  term.setAttribute('role', 'img');
  term.setAttribute('aria-label', accessibleName(name));
  box.appendChild(term);
  wrap.append(cv, box);
  return { wrap, term, cv, still };
}

/** A screen for the banner, or null without one; a failure while building is passed on. */
export function makeScreen(name: string, narrow: boolean, rows: ScreenRows, still: boolean): LoginScreenHandle<HTMLElement> | null {
  if (!isScreenName(name) || !hasScreen(name, narrow)) return null;
  const parts = screenParts(document, name, narrow, still);
  const screen = narrow ? new NarrowScreen(parts, name, rows) : new WideScreen(parts, name, rows);
  screen.prepare();
  return {
    el: parts.wrap,
    view: {
      stop: () => screen.stop(),
      retire: () => screen.retire(),
      joinPrompt: (prompt) => screen.joinPrompt(prompt),
    },
    promptAt: still ? 0 : screen.promptAt,
    start: () => screen.start(),
  };
}
