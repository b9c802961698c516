// The scrollback of one tab: the only writer of the lines the user sees there. Lines are plain
// DOM owned here, grouped in chunks; only the chunks near what shows hold their lines, the others
// keep them as data, and a game line makes its spans only when it shows or something needs them.
// Nothing reads layout while lines are written, and the view scrolls at most once per animation
// frame.
import './output-view.css';
import { readableOnTheme } from '../../core/text/colors';
import type { EchoSegment } from '../../core/text/echo-segment';
import { backKey, foreKey } from '../../core/text/style-key';
import type { StyledRun } from '../../core/text/styles';
import { Arrivals } from './arrivals';
import { CommitQueue } from './commit-queue';
import { CopiedNotice, hasSelection, selectedText } from './copy-select';
import { FloodAnnouncer } from './flood-announcer';
import { Finder } from './find';
import { BottomFollower } from './follow';
import { windowFrames, type Frames } from './frames';
import { HoverStamp } from './hover-stamp';
import {
  echoSpan,
  gameLine,
  keepsSpaces,
  keepSpacesFor,
  otherLine,
  repeatedText,
  scriptLine,
  shownTemplates,
  SpanTemplates,
  splitSegmentLines,
  textSpan,
} from './line-markup';
import { linkLine } from './link-markup';
import { deferPieces, extendLastPiece, fillLine, hasText, keepPiece, lineText, showLine, showLines } from './line-pieces';
import { FarChunks, type LineGeometry } from './far-chunks';
import { FALLBACK_LINE_PX, measurePane } from './measure';
import { Stage } from './staging';
import { newestLines, Tail } from './tail';
import type { LineVerdict, TabOutputView } from '../../core/tab/tab-output';
import type { FindResult, LineKind, TerminalMeasure } from './types';

/** Lines per chunk, and the slack above `maxLines` before whole chunks are trimmed. */
export const CHUNK_LINES = 100;
/**
 * Lines past `maxLines` and its slack at which a change trims at once rather than at the view's
 * next drawing: a hidden window draws no frames, and its scrollback must stay bounded all the same.
 */
export const UNDRAWN_TRIM_LINES = 50 * CHUNK_LINES;
/** Characters (UTF-16 units) in one part of an open game line. */
export const MAX_LINE_PART = 16_384;
/**
 * Styled pieces (spans) in one part of a game line. Past this the rest of the part takes the
 * last piece's style, so a line of a million colour changes costs no more elements than this.
 */
export const MAX_PART_PIECES = 1000;
/** One page of scrolling, as a share of the visible height. */
export const PAGE_SHARE = 0.9;
export const DEFAULT_MAX_LINES = 10_000;
/** Rows and columns taken as one screen before the pane was first measured. */
export const UNMEASURED_ROWS = 24;
export const UNMEASURED_COLS = 80;
export const OUTPUT_LABEL = 'Game output';

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function isLowSurrogate(code: number): boolean {
  return code >= 0xdc00 && code <= 0xdfff;
}

export interface OutputViewOptions {
  /** The clock for the lines' `data-t`, in ms since the epoch. */
  now?: () => number;
  /** The animation frames the view draws at; the window's by default. */
  frames?: Frames;
}

export class OutputView implements TabOutputView {
  maxLines = DEFAULT_MAX_LINES;
  timestamps = false;
  copyOnSelect = false;
  links = false;
  /** Whether the view is visible (its tab is active); a hidden view takes text without scrolling. */
  shown = true;
  onclick: (() => void) | undefined;
  onLink: ((url: string) => void) | undefined;
  onLine: ((element: HTMLElement, text: string) => LineVerdict) | undefined;
  onCommit: ((element: HTMLElement, kind: LineKind) => void) | undefined;

  private readonly doc: Document;
  private readonly now: () => number;
  private readonly wrap: HTMLDivElement;
  private readonly zone: HTMLDivElement;
  private readonly pane: HTMLDivElement;
  private readonly lines: HTMLDivElement;
  private readonly tail: Tail;
  private readonly stamp: HoverStamp;
  private readonly copied: CopiedNotice;
  private readonly stage: Stage;
  private readonly far: FarChunks;
  private readonly finder: Finder;
  private readonly queue: CommitQueue;
  private readonly follower: BottomFollower;
  private readonly arrivals: Arrivals;
  private readonly announcer: FloodAnnouncer;
  private readonly frames: Frames;
  private readonly listeners = new AbortController();
  private readonly shownSpans: SpanTemplates;
  /** Logged-only lines carry no `data-fg`: nothing re-colours them. */
  private readonly loggedSpans: SpanTemplates;
  /** Chunks holding a block keep drawing: a login screen must not be skipped. */
  private readonly unsealable = new WeakSet<Element>();

  private open: HTMLDivElement | null = null;
  /**
   * A game line of a chunk still being built, finished and waiting for the tab's verdict: its
   * place in the chunk's data is taken after that, or before anything added meanwhile.
   */
  private closing: HTMLDivElement | null = null;
  /** Game lines begun in a chunk in the page during this change: they show once it is over. */
  private readonly unshown: Element[] = [];
  private partLength = 0;
  /** Spans in the open line's current part. */
  private partPieces = 0;
  /** Text past the part's piece bound, added to its last span once the write is over. */
  private overflow = '';
  private lineCount = 0;
  /** Lines ever added, and where each system line came among them, so `retext` knows what still shows. */
  private added = 0;
  private readonly placed = new WeakMap<Element, number>();
  /** The rows of one screen and the lines' geometry, as last measured. */
  private rows = UNMEASURED_ROWS;
  private geometry: LineGeometry = { cols: UNMEASURED_COLS, linePx: FALLBACK_LINE_PX };
  /** The line added last, and the error line it is when errors repeat, with its text and count. */
  private lastAdded: HTMLElement | null = null;
  private repeated: { line: HTMLElement; text: string; times: number } | null = null;
  private chunk: HTMLDivElement | null = null;
  /** Elements in the current chunk. */
  private chunkSize = 0;
  private changing = 0;
  private frame = 0;
  /** Calls off the wait for a flood's gap to end; while it waits, no frame is asked for. */
  private gapWait: (() => void) | null = null;
  /** The tail's preview is redrawn at the next frame. */
  private tailWanted = false;
  /** A typed command's echo waits: the next frame takes every chunk, a flood's gap or not. */
  private echoWaits = false;
  /** The chunk of the echo waiting: it stays in the page for that frame, however much text follows it. */
  private echoChunk: Element | null = null;

  constructor(host: HTMLElement, options: OutputViewOptions = {}) {
    this.doc = host.ownerDocument;
    this.now = options.now ?? Date.now;
    this.frames = options.frames ?? windowFrames(this.doc.defaultView!);
    this.shownSpans = shownTemplates(this.doc);
    this.loggedSpans = new SpanTemplates(this.doc, false);
    this.wrap = this.div('output-view wrap');
    this.zone = this.div('zone-layer');
    this.pane = this.div('pane');
    this.pane.setAttribute('role', 'log');
    this.pane.setAttribute('aria-live', 'polite');
    // Reachable by keyboard, so the scrolling keys work on it.
    this.pane.tabIndex = 0;
    this.pane.setAttribute('aria-label', OUTPUT_LABEL);
    this.lines = this.div('lines');
    this.pane.appendChild(this.lines);
    this.arrivals = new Arrivals(this.lines);
    this.stamp = new HoverStamp(this.doc, this.wrap, this.pane);
    this.copied = new CopiedNotice(this.doc);
    this.tail = new Tail(this.doc, () => this.scrollToBottom());
    this.announcer = new FloodAnnouncer(this.doc, this.pane, this.now);
    this.wrap.append(this.zone, this.pane, this.stamp.element, this.copied.element, this.tail.button, this.announcer.region);
    this.stage = new Stage(this.wrap, this.lines);
    this.far = new FarChunks(this.lines, this.pane, {
      stowable: (chunk) => chunk !== this.echoChunk && !this.selects(chunk),
      recolor: (chunk) => this.recolor(chunk),
      geometry: () => this.geometry,
      hidingEcho: () => !this.showEcho,
      following: () => this.follower.sticking,
    });
    this.finder = new Finder(this.lines, this.pane, this.far);
    this.queue = new CommitQueue((element, kind) => this.onCommit?.(element, kind));
    this.follower = new BottomFollower(
      this.pane,
      () => this.shown,
      (atBottom) => this.moved(atBottom),
      () => this.requestFrame(),
      this.listeners.signal,
    );
    this.listen();
    host.appendChild(this.wrap);
  }

  get showEcho(): boolean {
    return !this.pane.classList.contains('hide-echo');
  }

  set showEcho(show: boolean) {
    this.pane.classList.toggle('hide-echo', !show);
  }

  /** The pane. */
  get element(): HTMLElement {
    return this.pane;
  }

  /** The zone layer behind the text, host of a zone backdrop. */
  get backdrop(): HTMLElement {
    return this.zone;
  }

  get fontFamily(): string {
    return this.doc.defaultView!.getComputedStyle(this.pane).fontFamily;
  }

  resolve(element: HTMLElement, drop: boolean): void {
    this.change(() => {
      const pending = element.classList.contains('pending');
      if (drop) this.removeLine(element);
      else if (pending) {
        element.classList.remove('pending');
        if (this.links && this.holds(element)) linkLine(element);
        const stowedIn = this.far.chunkOf(element);
        if (stowedIn) this.far.changed(stowedIn);
      }
      this.queue.settle(element, drop);
    });
  }

  refreshColors(): void {
    this.attachNow();
    this.shownSpans.clear();
    this.loggedSpans.clear();
    this.recolor(this.lines);
    this.far.recolored();
    this.tail.refreshColors();
  }

  write(runs: readonly StyledRun[]): void {
    this.change(() => {
      for (const run of runs) {
        const text = run.text;
        const fore = foreKey(run.style);
        const back = backKey(run.style);
        let start = 0;
        for (let feed = text.indexOf('\n'); feed !== -1; feed = text.indexOf('\n', start)) {
          if (feed > start) this.appendPiece(text.slice(start, feed), fore, back);
          this.closeLine('mud');
          start = feed + 1;
        }
        if (start < text.length) this.appendPiece(start === 0 ? text : text.slice(start), fore, back);
      }
      this.flushOverflow();
    });
  }

  /** Text logged but never shown (held behind a login screen). */
  logOnly(runs: readonly StyledRun[]): void {
    if (this.openHasText) this.change(() => this.closeLine('mud'));
    let line: HTMLDivElement | null = null;
    let text = '';
    const finish = () => {
      this.finishGameLine(line ?? gameLine(this.doc, this.now()), text, false);
      line = null;
      text = '';
    };
    for (const run of runs) {
      const template = this.loggedSpans.of(foreKey(run.style), backKey(run.style));
      run.text.split('\n').forEach((piece, i) => {
        if (i > 0) finish();
        if (!piece) return;
        line ??= gameLine(this.doc, this.now());
        line.appendChild(textSpan(template, piece));
        text += piece;
      });
    }
    if (line) finish();
  }

  /** A foreign element (a login screen) shown as a line; never committed, never asked about. */
  block(element: HTMLElement): void {
    this.change(() => {
      this.closeOrDropOpen();
      element.classList.add('block');
      this.addLine(element);
      this.unsealable.add(this.chunk!);
      // A login screen is in the page at once: its code may measure it.
      this.attachNow();
    });
  }

  stageBegin(element: HTMLElement): void {
    this.attachNow();
    this.change(() => this.stage.begin(element));
  }

  onStage(element: HTMLElement): void {
    if (this.stage.active) this.change(() => this.stage.join(element));
  }

  stageEnd(): void {
    this.attachNow();
    if (this.stage.active) this.change(() => this.stage.end());
  }

  /** Marks the open line as the login prompt; null without an open line. */
  introPrompt(still: boolean): HTMLElement | null {
    if (!this.open) return null;
    this.open.classList.add('intro-prompt', still ? 'still' : 'waiting');
    return this.open;
  }

  /** The login screen has drawn its prompt in: the prompt line stops waiting. */
  promptRevealed(prompt: HTMLElement): void {
    prompt.classList.remove('waiting');
  }

  /** A sent command after the prompt it answers; an empty text (a password) only closes the line. */
  echo(text: string, from?: string): void {
    this.change(() => {
      if (text) {
        const line = this.openLine();
        fillLine(line);
        line.appendChild(echoSpan(this.doc, text, from));
      }
      this.echoChunk = this.open?.parentElement ?? this.chunk;
      this.closeLine('echo');
    }, true);
    this.echoWaits = true;
    this.endGapWait();
    this.requestFrame();
  }

  system(text: string, keepOpen = false): HTMLElement {
    const line = otherLine(this.doc, 'system', text, this.now());
    this.change(() => this.addOther(line, keepOpen, true));
    this.placed.set(line, this.added);
    return line;
  }

  /**
   * Replaces the text of a system line (the reconnect countdown) while it is among the newest
   * screen of lines: one further up, or trimmed, is not where the player looks, and is left as it was.
   */
  retext(element: HTMLElement, text: string): boolean {
    const at = this.placed.get(element);
    if (at === undefined || this.added - at >= this.rows || !this.holds(element)) return false;
    this.change(() => (element.textContent = text));
    return true;
  }

  /** A protocol trace line: shown, never committed. */
  debug(text: string): void {
    this.change(() => this.addOther(otherLine(this.doc, 'debug', text, this.now()), true, false));
  }

  /** An error line that repeats the line before it is counted on that line, not added again. */
  error(text: string): void {
    this.change(() => {
      const last = this.repeated;
      if (last && last.text === text && last.line === this.lastAdded && this.holds(last.line)) {
        last.times += 1;
        last.line.textContent = repeatedText(text, last.times);
        return;
      }
      const line = otherLine(this.doc, 'error', text, this.now());
      this.addOther(line, true, true);
      this.repeated = { line, text, times: 0 };
    });
  }

  /** Script output: one script line per line of the segments, even an empty one. */
  script(segments: readonly EchoSegment[]): void {
    this.change(() => {
      for (const segmentsOfLine of splitSegmentLines(segments)) this.addOther(scriptLine(this.doc, segmentsOfLine, this.now()), true, true);
    });
  }

  find(text: string, dir: 1 | -1): FindResult {
    this.attachNow();
    this.follower.cancel();
    const result = this.finder.find(text, dir);
    if (result.total > 0) this.follower.settle();
    return result;
  }

  clearFind(): void {
    this.finder.clear();
  }

  measure(): TerminalMeasure {
    const { cols, rows, charW, linePx } = measurePane(this.pane, this.lines);
    this.rows = rows;
    this.geometry = { cols, linePx };
    // The pane may now show more than the newest screens kept while following.
    this.far.lookAgain();
    return { cols, rows, charW };
  }

  /** The user reads older text: the split with the newest lines shows. */
  get scrolledBack(): boolean {
    return this.tail.shown;
  }

  scrollToBottom(): void {
    this.attachNow();
    this.follower.scrollNow();
    this.tail.hide();
  }

  /** Follows the newest text again unless the user has scrolled back (the visual viewport resized). */
  stickToBottom(): void {
    this.attachNow();
    if (!this.tail.shown) this.pane.scrollTop = this.pane.scrollHeight;
  }

  scrollPage(dir: 1 | -1): void {
    this.attachNow();
    if (dir < 0) this.follower.release();
    this.pane.scrollTop += dir * PAGE_SHARE * this.pane.clientHeight;
  }

  /** Stops listening and drops pending frames; the lines stay with the element. */
  destroy(): void {
    this.listeners.abort();
    this.follower.cancel();
    if (this.frame) this.frames.cancel(this.frame);
    this.frame = 0;
    this.endGapWait();
    this.attachNow();
    this.far.disconnect();
    this.stamp.hide();
    this.copied.dispose();
    this.announcer.dispose();
  }

  // ---- the change step

  /** Every change goes through here so that scrolling follows it; changes made inside a change join it. */
  private change(apply: () => void, stick = false): void {
    if (this.changing > 0) {
      apply();
      return;
    }
    const sticking = stick || this.follower.sticking;
    this.changing++;
    try {
      apply();
      for (const line of this.unshown) showLine(line);
      this.unshown.length = 0;
      this.stage.copyIndent();
      if (this.lineCount > this.maxLines + CHUNK_LINES + UNDRAWN_TRIM_LINES) this.trim();
    } finally {
      this.changing--;
    }
    if (!this.shown) return;
    if (sticking) {
      this.tail.hide();
      this.tailWanted = false;
      this.follower.scrollSoon();
    } else {
      this.tailWanted = true;
      this.requestFrame();
    }
  }

  // ---- frames

  private requestFrame(): void {
    if (!this.frame && !this.gapWait) this.frame = this.frames.request(() => this.drawFrame());
  }

  /**
   * In a flood no frame is asked for until its gap has passed: the page then neither draws nor runs
   * its frame steps meanwhile, and the text arriving has the time.
   */
  private waitForGap(now: number): void {
    if (this.gapWait) return;
    this.gapWait = this.frames.after(this.arrivals.untilDue(now), () => {
      this.gapWait = null;
      this.requestFrame();
    });
  }

  private endGapWait(): void {
    this.gapWait?.();
    this.gapWait = null;
  }

  /** New chunks go in (unless a flood waits for its gap), then the scroll or the tail follows them. */
  private drawFrame(): void {
    this.frame = 0;
    const now = this.frames.now();
    if (!this.echoWaits && this.arrivals.untilDue(now) > 0) {
      this.waitForGap(now);
      return;
    }
    const grew = this.attach(now, this.echoWaits ? null : this.chunk);
    this.echoWaits = false;
    this.echoChunk = null;
    // A flood: the chunk still filling waits for the next attach.
    if (this.arrivals.waits) this.waitForGap(now);
    this.follower.frame(grew);
    if (this.tailWanted) {
      this.tailWanted = false;
      if (!this.follower.sticking && this.shown) this.showTail();
    }
  }

  /** Before anything reads the lines, the waiting chunks go in. */
  private attachNow(): void {
    this.attach(this.frames.now());
  }

  private attach(now: number, filling: Element | null = null): boolean {
    // Trimmed here, not after each change: a chunk taken from the top of the page moves all the
    // text, and the page would be drawn again for every read of a flood between two drawings.
    this.trim();
    this.far.arriving(this.arrivals.chunks, this.rows, this.arrivals.held(filling));
    this.settleFloating();
    for (const chunk of this.arrivals.chunks.children) showLines(chunk);
    const grew = this.arrivals.attach(now, filling);
    // A hidden tab shows nothing: it keeps only its newest lines in the page, as if following.
    if (grew) this.far.attached(this.rows, this.follower.sticking || !this.shown);
    return grew;
  }

  /** Whether text selected reaches into the chunk (a click's caret does not count). */
  private selects(chunk: Element): boolean {
    // A chunk still waiting to go in holds nothing the player can have selected.
    if (!chunk.isConnected) return false;
    const selection = this.doc.getSelection();
    return !!selection && !selection.isCollapsed && selection.containsNode(chunk, true);
  }

  private recolor(root: Element): void {
    for (const span of root.querySelectorAll<HTMLElement>('[data-fg]')) span.style.color = readableOnTheme(span.getAttribute('data-fg')!);
  }

  /** Whether the element is in the view: in the page, waiting to go in, or kept off it. */
  private holds(element: Element): boolean {
    if (this.lines.contains(element) || this.arrivals.holds(element)) return true;
    const chunk = this.far.chunkOf(element);
    return chunk !== null && this.hasChunk(chunk);
  }

  /** Whether the chunk is one of the view's: in the page, or waiting to go in. */
  private hasChunk(chunk: Element): boolean {
    return chunk.parentElement === this.lines || this.arrivals.has(chunk);
  }

  /** The user (or find) moved the pane; leaving the bottom, the chunks near what shows come back. */
  private moved(atBottom: boolean): void {
    if (atBottom) {
      this.tail.hide();
      return;
    }
    if (!this.tail.shown) this.far.lookAgain();
    this.showTail();
  }

  private showTail(): void {
    this.attachNow();
    this.tail.show(newestLines(this.lines, this.open, !this.showEcho), !this.showEcho);
  }

  // ---- lines and chunks

  private div(className: string): HTMLDivElement {
    const div = this.doc.createElement('div');
    div.className = className;
    return div;
  }

  /** Adds a line at the end, or just before `before` (the open line, always the last). */
  private addLine(line: HTMLElement, before: HTMLElement | null = null): void {
    if (this.stage.active) line.classList.add('stage-line');
    this.placeClosing();
    if (!this.chunk || this.chunkSize >= CHUNK_LINES) {
      this.startChunk();
      if (before) {
        this.put(before);
        this.chunkSize++;
      }
    }
    this.put(line, before);
    this.lastAdded = line;
    this.chunkSize++;
    this.lineCount++;
    this.added++;
    this.announcer.line();
  }

  /**
   * Puts a line into the current chunk: into its elements, or into its data while it is being
   * built. There the open line has no place until it is finished (see `closing`).
   */
  private put(line: HTMLElement, before: HTMLElement | null = null): void {
    const chunk = this.chunk!;
    if (!this.far.builds(chunk)) chunk.insertBefore(line, before);
    else if (line === this.open) line.remove();
    else this.far.add(chunk, line);
  }

  /** The line finished in a chunk being built takes its place there. */
  private placeClosing(): void {
    if (!this.closing) return;
    this.far.add(this.chunk!, this.closing);
    this.closing = null;
  }

  /** Once the current chunk holds elements, the line kept out of it (finished or open) goes in. */
  private settleFloating(): void {
    const chunk = this.chunk;
    if (!chunk || this.far.builds(chunk)) return;
    if (this.closing) chunk.appendChild(this.closing);
    this.closing = null;
    if (this.open && !this.open.parentNode) chunk.appendChild(this.open);
  }

  private startChunk(): void {
    const sealed = this.chunk && !this.unsealable.has(this.chunk) ? this.chunk : null;
    if (sealed) {
      sealed.classList.add('sealed');
      this.far.seal(sealed);
    }
    this.chunk = this.div('chunk');
    this.chunkSize = 0;
    this.arrivals.add(this.chunk);
    this.far.begin(this.chunk);
    this.requestFrame();
  }

  /** Removes a line still in the view; an old chunk left empty goes with it. */
  private removeLine(line: HTMLElement): void {
    if (line === this.closing || (line === this.open && !line.parentNode)) {
      // It has no place in its chunk yet: it only leaves the counts.
      if (line === this.closing) this.closing = null;
      this.lineCount--;
      this.chunkSize--;
      return;
    }
    const stowedIn = this.far.chunkOf(line);
    const chunk = stowedIn ?? line.parentElement;
    if (!chunk || !this.hasChunk(chunk)) return;
    if (!stowedIn) line.remove();
    else this.far.remove(line);
    this.lineCount--;
    if (chunk === this.chunk) this.chunkSize--;
    else if (this.far.lineCount(chunk) === 0) {
      chunk.remove();
      this.far.forget(chunk);
    }
  }

  /** Whole chunks go from the top once the count passes `maxLines` plus a chunk of slack. */
  private trim(): void {
    if (this.lineCount <= this.maxLines + CHUNK_LINES) return;
    for (let first = this.oldestChunk(); first && first !== this.chunk; first = this.oldestChunk()) {
      const count = this.far.lineCount(first);
      if (this.lineCount - count < this.maxLines) break;
      first.remove();
      this.far.forget(first);
      this.lineCount -= count;
    }
  }

  private oldestChunk(): Element | null {
    return this.lines.firstElementChild ?? this.arrivals.first;
  }

  // ---- game lines

  private openLine(): HTMLDivElement {
    if (!this.open) {
      const time = this.now();
      this.open = gameLine(this.doc, null);
      this.partLength = 0;
      this.partPieces = 0;
      this.addLine(this.open);
      // Its spans and stamp wait until it shows (or is read): off the page, until it goes in; in
      // it, until this change is over, as the rest of the change may still add to it.
      deferPieces(this.open, time);
      if (!this.arrivals.has(this.chunk!)) this.unshown.push(this.open);
    }
    return this.open;
  }

  /** Appends text to the open line, finishing the line each time a part fills. */
  private appendPiece(text: string, fore: number, back: number): void {
    let at = 0;
    while (at < text.length) {
      const line = this.openLine();
      const room = MAX_LINE_PART - this.partLength;
      let end = Math.min(text.length, at + room);
      const full = end - at === room;
      // Never split a surrogate pair: the part ends one unit short and is closed here.
      if (full && end < text.length && isHighSurrogate(text.charCodeAt(end - 1)) && isLowSurrogate(text.charCodeAt(end))) end--;
      if (end > at) {
        const part = at === 0 && end === text.length ? text : text.slice(at, end);
        if (this.partPieces < MAX_PART_PIECES) {
          // A line that shows already takes the piece as it comes, without knowing what follows it.
          if (!keepPiece(line, fore, back, part)) line.appendChild(textSpan(this.shownSpans.of(fore, back), part, keepsSpaces(part)));
          this.partPieces += 1;
        } else {
          this.overflow += part;
        }
        this.partLength += end - at;
        this.announcer.text(end - at);
      }
      at = end;
      if (full) this.closeLine('mud');
    }
  }

  /** Writes the text held past the piece bound into the open line's last span, as one text node. */
  private flushOverflow(): void {
    if (this.overflow === '') return;
    if (this.open && !extendLastPiece(this.open, this.overflow)) {
      const last = this.open.lastElementChild;
      if (last) {
        last.appendChild(this.doc.createTextNode(this.overflow));
        keepSpacesFor(last, this.overflow);
      }
    }
    this.overflow = '';
  }

  /** Finishes the open line (an empty new one when there is none) and commits it as `kind`. */
  private closeLine(kind: LineKind): void {
    this.flushOverflow();
    // With nothing open, an empty line is opened to be finished at once.
    const line = this.openLine();
    // The line's own pieces hold its text, so finishing it needs no read of the page.
    const text = lineText(line);
    if (!line.parentNode) this.closing = line;
    this.open = null;
    this.partLength = 0;
    this.partPieces = 0;
    if (kind === 'mud') this.finishGameLine(line, text);
    else this.queue.commit(line, kind);
    this.placeClosing();
  }

  /**
   * Asks the tab about a finished game line and commits it unless dropped. Its place in the commit
   * order is taken before asking, so lines the tab adds meanwhile are committed after it.
   */
  private finishGameLine(line: HTMLDivElement, text: string, inView = true): void {
    if (!this.onLine || !hasText(line)) {
      if (inView) this.keepGameLine(line, text);
      this.queue.commit(line, 'mud');
      return;
    }
    this.queue.hold(line, 'mud');
    let verdict: LineVerdict = undefined;
    try {
      verdict = this.onLine(line, text);
    } catch (error) {
      // The tab's fault must not stall every later commit; report it and keep the line.
      queueMicrotask(() => {
        throw error;
      });
    }
    if (verdict === 'defer') {
      line.classList.add('pending');
      return;
    }
    // The tab may have substituted text in the line: its links are found in what it now shows.
    if (verdict === true) this.removeLine(line);
    else if (inView) this.keepGameLine(line);
    this.queue.settle(line, verdict === true);
  }

  private get openHasText(): boolean {
    return this.open !== null && hasText(this.open);
  }

  private keepGameLine(line: HTMLDivElement, text?: string): void {
    if (this.links && hasText(line)) linkLine(line, text);
  }

  /** Before a block: an open line with content is finished, an empty one removed. */
  private closeOrDropOpen(): void {
    if (this.openHasText) this.closeLine('mud');
    else if (this.open) {
      this.removeLine(this.open);
      this.open = null;
    }
  }

  /** System, error, trace and script lines go before a partly received prompt, which stays open. */
  private addOther(line: HTMLElement, keepOpen: boolean, commit: boolean): void {
    if (!keepOpen && this.openHasText) this.closeLine('mud');
    if (this.openHasText) this.addLine(line, this.open);
    else {
      this.closeOrDropOpen();
      this.addLine(line);
    }
    this.announcer.text(line.textContent?.length ?? 0);
    if (commit) this.queue.commit(line, 'system');
  }

  // ---- pointer events

  private listen(): void {
    const signal = this.listeners.signal;
    const pane = this.pane;
    pane.addEventListener('mouseup', (event) => event.button === 0 && this.released(), { signal });
    pane.addEventListener('click', (event) => this.clicked(event), { signal });
    pane.addEventListener('pointermove', (event) => this.timestamps && this.stamp.track(event), { passive: true, signal });
    pane.addEventListener('pointerleave', () => this.stamp.hide(), { signal });
  }

  /** Left button released: copy a selection made here, or pass a plain click on. */
  private released(): void {
    const selection = this.doc.getSelection();
    if (!hasSelection(selection)) {
      this.onclick?.();
      return;
    }
    const text = this.copyOnSelect ? selectedText(selection, this.pane) : null;
    if (text === null) return;
    this.doc.defaultView!.navigator.clipboard?.writeText(text).then(
      () => {
        this.copied.show();
        this.onclick?.();
      },
      () => {},
    );
  }

  private clicked(event: MouseEvent): void {
    const link = (event.target as Element | null)?.closest?.('a.link');
    if (!link || !this.pane.contains(link)) return;
    event.preventDefault();
    if (!hasSelection(this.doc.getSelection())) this.onLink?.(link.getAttribute('data-url')!);
  }
}
