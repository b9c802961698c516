// The part of an output view a tab writes to. The view belongs to the page and is lent to the
// tab when it mounts; its line elements are opaque here.
import type { ScreenStage } from '../screens/tab-screens';
import type { EchoSegment } from '../text/echo-segment';

/** true drops the line; "defer" holds it and every later commit until the view's `resolve`. */
export type LineVerdict = boolean | 'defer' | void;

export interface TabOutputView extends ScreenStage {
  /** Releases a line that `onLine` deferred, dropping it when `drop`; the commits behind it follow. */
  resolve(line: unknown, drop: boolean): void;
  /** A sent command; an empty text (a password) only closes the line. `from` names the tab it came from. */
  echo(text: string, from?: string): void;
  /** Adds a system line and answers its element, for `retext`. */
  system(text: string): unknown;
  /**
   * Replaces the text of a line while it still shows among the newest lines; answers whether it
   * did (a line pushed up or trimmed away is left as it is).
   */
  retext(line: unknown, text: string): boolean;
  debug(text: string): void;
  error(text: string): void;
  script(segments: readonly EchoSegment[]): void;
  refreshColors(): void;
}
