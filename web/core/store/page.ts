// What the store needs of the page around it, kept behind an interface so that the store runs
// without a DOM; the page gives the real one, tests give fakes.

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
  /** Lets the window close after the page took its close request. */
  closeWindow(): Promise<void>;
  destroyWindow(): Promise<void>;
  /** Opens an address in the system's handler (desktop) or a new browser tab (web). */
  openExternal(address: string): Promise<void>;
}
