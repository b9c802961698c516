// Shows one of the login screens from the test game's banner, read by the client's own recogniser
// and built by the screens module (loaded on first use, as the tab loads it), with its name prompt
// joined under it; and times the screen's frames.
import { BANNER_NAMES, type BannerName, bannerCells } from '../../fixtures/login-banners';
import { classifyScreen } from '../../../web/core/screens/classify-screen';
import { rowText } from '../../../web/core/screens/screen-rows';
import type { LoginScreenHandle, LoginScreensModule } from '../../../web/core/screens/login-screen-types';

export const VARIANTS: readonly { name: BannerName; narrow: boolean }[] = BANNER_NAMES.flatMap((name) => [
  { name, narrow: true },
  { name, narrow: false },
]);

export const PROMPT_TEXT = 'By what name do you wish to be known? ';

export interface Shown {
  handle: LoginScreenHandle<HTMLElement>;
  prompt: HTMLElement;
}

/** The screen for a variant in `target`, started, with the prompt joined. */
export async function showScreen(target: HTMLElement, name: BannerName, narrow: boolean, still: boolean): Promise<Shown> {
  const screens: LoginScreensModule<HTMLElement> = await import('../../../web/screens/login/index');
  const rows = classifyScreen(name, narrow, bannerCells(name, narrow));
  if (!rows) throw new Error(`the ${name} banner is not recognised`);
  const handle =
    name === 'lamplight' && !narrow
      ? screens.mountLoginScreen(
          still,
          rows.rows.filter((_, i) => rows.kinds[i] === 'cred').map((row) => rowText(row).trim()),
        )
      : screens.makeScreen(name, narrow, rows, still);
  if (!handle) throw new Error(`no ${name} screen`);
  const prompt = document.createElement('div');
  prompt.className = 'line';
  prompt.textContent = PROMPT_TEXT;
  target.append(handle.el, prompt);
  handle.start();
  handle.view.joinPrompt(prompt);
  return { handle, prompt };
}

export interface FrameTimes {
  /** Each animation-frame callback's own time, in ms. */
  frames: number[];
  /** The longest time the main thread was busy (a probe that should run every 5 ms was late), counting frames from `from`. */
  longest(from?: number): number;
  /** Forgets the long tasks seen so far. */
  restart(): void;
  stop(): void;
}

/**
 * Times the animation-frame callbacks from now on (those `only` picks), and watches for long
 * tasks.
 */
export function timeFrames(only: (callback: FrameRequestCallback) => boolean = () => true, win: Window = window): FrameTimes {
  const frames: number[] = [];
  const ask = win.requestAnimationFrame.bind(win);
  const timed =
    (callback: FrameRequestCallback): FrameRequestCallback =>
    (now) => {
      const began = performance.now();
      try {
        callback(now);
      } finally {
        frames.push(performance.now() - began);
      }
    };
  win.requestAnimationFrame = (callback) => ask(only(callback) ? timed(callback) : callback);
  const PROBE_MS = 5;
  let longest = 0;
  let last = performance.now();
  const probe = win.setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last - PROBE_MS);
    last = now;
  }, PROBE_MS);
  return {
    frames,
    longest: (from = 0) => Math.max(longest, ...frames.slice(from)),
    restart() {
      longest = 0;
      last = performance.now();
    },
    stop() {
      win.clearInterval(probe);
      win.requestAnimationFrame = ask;
    },
  };
}
