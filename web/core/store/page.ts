// What the store needs of the page around it and of time, kept behind interfaces so that the store
// runs without a DOM; the page gives the real ones, tests give fakes.

export interface PageEnvironment {
  /** True inside the desktop app. */
  readonly desktop: boolean;
  hasFocus(): boolean;
  /** The window gained (true) or lost (false) the focus. */
  onFocusChange(listener: (focused: boolean) => void): void;
  /** A pointer press or key press anywhere in the page. */
  onUserActivity(listener: () => void): void;
  onUnload(listener: () => void): void;
  onVisibilityChange(listener: (hidden: boolean) => void): void;
  /** Web client: asked when the page is about to be left; true asks the browser to confirm. */
  onLeaveQuestion(ask: () => boolean): void;
  /** Desktop app: the window's close request goes to `hook`, which decides. */
  onCloseRequested(hook: () => void): void;
  /** Desktop app: the process was asked to end (logout, kill); `hook` flushes and ends the window. */
  onQuitRequested(hook: () => void): void;
  /** Lets the window close after the page took its close request. */
  closeWindow(): Promise<void>;
  destroyWindow(): Promise<void>;
  /** Opens an address in the system's handler (desktop) or a new browser tab (web). */
  openExternal(address: string): Promise<void>;
}

export type TimerHandle = unknown;

export interface Clock {
  now(): number;
  setTimeout(callback: () => void, ms: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
  setInterval(callback: () => void, ms: number): TimerHandle;
  clearInterval(handle: TimerHandle): void;
}

/** The real clock, looked up at each call so that test fakes installed later take effect. */
export const systemClock: Clock = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};
