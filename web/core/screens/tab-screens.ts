// A tab's side of the built-in game's login screens: it holds the output after an announcement
// until the name prompt, builds the screen from the banner's rows and stages it in the output
// view, and lets it rest once the player is in. Whatever does not fit is written as it came.
import type { TimeoutClock, TimerHandle } from '../clock';
import type { JsonValue } from '../connection/connection-types';
import type { StyledRun } from '../text/styles';
import { member, textOr } from '../values';
import { classifyScreen } from './classify-screen';
import type { LoginScreenHandle, LoginScreensModule, ScreenRows, ScreenView } from './login-screen-types';
import { SCREEN_HOLD_MS, screenKindOf, type LoginScreenKind } from './login-screen-kinds';
import type { ModuleOnce } from './module-once';
import type { ScreenSide } from './screen-side';
import { lineStartOf, rowText, screenRows, splitRuns } from './screen-rows';

/** Past this the held text is written plainly: a real banner is under 2 KiB. */
export const HELD_TEXT_LIMIT = 64 * 1024;
/** What a shown screen keeps of later output, for the in-game text. */
export const TAIL_LENGTH = 300;

/** The output view's operations a login screen is staged with; elements are the view's own. */
export interface ScreenStage {
  write(runs: readonly StyledRun[]): void;
  /** Logged, never shown. */
  logOnly(runs: readonly StyledRun[]): void;
  /** A foreign element shown as a line. */
  block(element: unknown): void;
  /** The element takes the stage: the lines before it fade behind. */
  stageBegin(element: unknown): void;
  onStage(element: unknown): void;
  stageEnd(): void;
  /** Marks the open line as the login prompt, waiting unless still; null without an open line. */
  introPrompt(still: boolean): unknown;
  /** The prompt line stops waiting: the screen has drawn it in. */
  promptRevealed(prompt: unknown): void;
}

/** What the screens need of their tab. */
export interface ScreenHost {
  readonly store: { readonly animatedLogin: boolean; readonly darkTheme: boolean };
  readonly login: { watching(): boolean; loggedIn(): boolean };
  readonly output: ScreenStage | null;
}

export interface ScreenDeps {
  screens: ModuleOnce<LoginScreensModule>;
  clock: TimeoutClock;
  /** The page's reduced-motion preference: screens are shown still. */
  reducedMotion(): boolean;
}

interface ScreenHold {
  name: string;
  narrow: boolean;
  kind: LoginScreenKind;
  runs: StyledRun[];
  text: string;
  /** Where the next search for the prompt starts. */
  searched: number;
  /** The start of the prompt's line once found, else -1. */
  promptLine: number;
  timer: TimerHandle;
  /** When the hold ends at the latest, should its timer run late. */
  until: number;
}

interface ShownScreen {
  view: ScreenView;
  kind: LoginScreenKind;
  prompt: unknown;
  reveal: TimerHandle;
  resting: boolean;
  tail: string;
}

/** The wide "lamplight" screen is the module's own component, whatever the module's table says. */
const usable = (module: LoginScreensModule, name: string, narrow: boolean) =>
  module.hasScreen(name, narrow) || (name === 'lamplight' && !narrow);

/** Runs a screen's own code; its faults stop only the screen. */
function safely(step: () => void): void {
  try {
    step();
  } catch {
    // The characters stay as they are; only the motion is lost.
  }
}

export class TabScreens implements ScreenSide {
  private held: ScreenHold | null = null;
  private shown: ShownScreen | null = null;

  constructor(
    private readonly tab: ScreenHost,
    private readonly deps: ScreenDeps,
  ) {}

  preload(): void {
    this.deps.screens.load().catch(() => {});
  }

  coming(value: JsonValue): void {
    const name = textOr(member(value, 'name'), '');
    const narrow = member(value, 'narrow') === true;
    const kind = screenKindOf(name);
    if (kind === null) return;
    const module = this.deps.screens.loaded;
    if (module && !usable(module, name, narrow)) return;
    if (!this.tab.store.animatedLogin) return;
    if (this.tab.login.watching() && this.tab.login.loggedIn()) return;
    this.releaseHeld();
    this.rest();
    this.retireShown();
    const clock = this.deps.clock;
    const timer = clock.setTimeout(() => this.releaseHeld(), SCREEN_HOLD_MS);
    this.held = { name, narrow, kind, runs: [], text: '', searched: 0, promptLine: -1, timer, until: clock.now() + SCREEN_HOLD_MS };
  }

  hold(runs: readonly StyledRun[], text: string): boolean {
    const held = this.held;
    if (held === null) {
      this.seen(text);
      return false;
    }
    // One by one: a flood's piece can hold more runs than a call takes arguments.
    for (const run of runs) held.runs.push(run);
    held.text += text;
    if (held.text.length > HELD_TEXT_LIMIT || this.deps.clock.now() >= held.until) this.releaseHeld();
    else this.holdText(held);
    return true;
  }

  releaseHeld(): void {
    const held = this.endHold();
    if (held) this.tab.output?.write(held.runs);
  }

  rest(): void {
    const output = this.tab.output;
    output?.stageEnd();
    const shown = this.shown;
    if (shown === null || shown.resting) return;
    shown.resting = true;
    safely(() => shown.view.stop());
    this.deps.clock.clearTimeout(shown.reveal);
    if (shown.prompt !== null) output?.promptRevealed(shown.prompt);
  }

  drop(): void {
    this.releaseHeld();
    this.rest();
    this.retireShown();
  }

  /** Looks for the prompt in the new text (and a prompt's length before it); shows the screen once it is there. */
  private holdText(held: ScreenHold): void {
    if (held.promptLine === -1) {
      held.promptLine = lineStartOf(held.text, held.kind.prompt, held.searched);
      held.searched = Math.max(0, held.text.length - held.kind.prompt.source.length);
      if (held.promptLine === -1) return;
    }
    const output = this.tab.output;
    if (output === null) return;
    const module = this.deps.screens.loaded;
    if (module === null) {
      this.deps.screens.load().then(
        () => this.held === held && this.holdText(held),
        () => this.held === held && this.releaseHeld(),
      );
      return;
    }
    if (!usable(module, held.name, held.narrow)) {
      this.releaseHeld();
      return;
    }
    this.endHold();
    const still = this.deps.reducedMotion();
    const [before, after] = splitRuns(held.runs, held.promptLine);
    const handle = this.build(module, held, before, still);
    if (handle === null) {
      output.write(held.runs);
      return;
    }
    this.stage(output, handle, held.kind, before, after, still);
  }

  private build(module: LoginScreensModule, held: ScreenHold, banner: StyledRun[], still: boolean): LoginScreenHandle | null {
    try {
      const rows = classifyScreen(held.name, held.narrow, screenRows(banner));
      if (rows === null) return null;
      if (held.name === 'lamplight' && !held.narrow) return module.mountLoginScreen(still, creditsOf(rows));
      return module.makeScreen(held.name, held.narrow, rows, still);
    } catch {
      return null;
    }
  }

  private stage(
    output: ScreenStage,
    handle: LoginScreenHandle,
    kind: LoginScreenKind,
    banner: StyledRun[],
    after: StyledRun[],
    still: boolean,
  ): void {
    output.logOnly(banner);
    output.block(handle.el);
    if (this.tab.store.darkTheme) output.stageBegin(handle.el);
    safely(() => handle.start());
    output.write(after);
    const prompt = output.introPrompt(still);
    let reveal: TimerHandle = null;
    if (prompt !== null) {
      safely(() => handle.view.joinPrompt(prompt));
      output.onStage(prompt);
      if (!still) reveal = this.deps.clock.setTimeout(() => output.promptRevealed(prompt), handle.promptAt);
    }
    this.shown = { view: handle.view, kind, prompt, reveal, resting: false, tail: '' };
  }

  /** Later output, while a screen is shown and not resting: the in-game text rests it. */
  private seen(text: string): void {
    const shown = this.shown;
    if (shown === null || shown.resting) return;
    shown.tail = (shown.tail + text).slice(-TAIL_LENGTH);
    if (shown.kind.inGame.test(shown.tail)) this.rest();
  }

  private endHold(): ScreenHold | null {
    const held = this.held;
    if (held) this.deps.clock.clearTimeout(held.timer);
    this.held = null;
    return held;
  }

  private retireShown(): void {
    const shown = this.shown;
    this.shown = null;
    if (shown) safely(() => shown.view.retire());
  }
}

const creditsOf = (rows: ScreenRows) => rows.rows.filter((_, i) => rows.kinds[i] === 'cred').map((row) => rowText(row).trim());
