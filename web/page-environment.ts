// The page around the store: window focus, visibility, unload, the desktop window's close request
// and link opening, bound to the DOM and the desktop host.
import { destroyWindow, isDesktop, onCloseRequested, onQuitRequested, openUrl } from './core/host';
import type { TextStorage } from './core/store/backends';
import type { PageEnvironment } from './core/store/page';

export function browserPage(): PageEnvironment {
  return {
    desktop: isDesktop,
    hasFocus: () => document.hasFocus(),
    onFocusChange(listener) {
      window.addEventListener('focus', () => listener(true));
      window.addEventListener('blur', () => listener(false));
    },
    onUserActivity(listener) {
      window.addEventListener('pointerdown', listener, true);
      window.addEventListener('keydown', listener, true);
    },
    onUnload(listener) {
      window.addEventListener('pagehide', listener);
    },
    onVisibilityChange(listener) {
      document.addEventListener('visibilitychange', () => listener(document.visibilityState === 'hidden'));
    },
    onLeaveQuestion(ask) {
      window.addEventListener('beforeunload', (event) => {
        if (!ask()) return;
        event.preventDefault();
        // Older engines ask only when a return value is set.
        event.returnValue = '';
      });
    },
    onCloseRequested,
    onQuitRequested,
    // This host ends its window only by destroying it, also once the page has let a close request through.
    closeWindow: async () => void (await destroyWindow()),
    destroyWindow: async () => void (await destroyWindow()),
    async openExternal(address) {
      if (isDesktop) await openUrl(address);
      else window.open(address, '_blank', 'noopener,noreferrer');
    },
  };
}

/** Local storage, reached at each call: a browser that refuses it throws there, where the store expects failures. */
export const pageStorage: TextStorage = {
  getItem: (key) => window.localStorage.getItem(key),
  setItem: (key, value) => window.localStorage.setItem(key, value),
};
