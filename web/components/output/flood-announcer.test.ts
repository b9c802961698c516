// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultStyle } from '../../core/text/styles';
import { CALM_AFTER_MS, SUMMARY_LABEL } from './flood-announcer';
import type { Frames } from './frames';
import { OutputView } from './OutputView';

/** Frames that never come: the log gets its lines whether or not they are drawn. */
const noFrames: Frames = { request: () => 1, cancel: () => {}, now: () => Date.now(), after: () => () => {} };

const line = (chars: number) => [{ text: 'x'.repeat(chars - 1) + ' \n', style: defaultStyle() }];

let view: OutputView;
let log: Element;
let summary: Element;

beforeEach(() => {
  vi.useFakeTimers();
  document.body.replaceChildren();
  view = new OutputView(document.body, { now: () => Date.now(), frames: noFrames });
  log = document.querySelector('[role="log"]')!;
  summary = document.querySelector(`[aria-label="${SUMMARY_LABEL}"]`)!;
});

afterEach(() => {
  view.destroy();
  vi.useRealTimers();
});

/** Writes `perSecond` lines of `chars` characters a second, evenly, for `seconds`; the first second the log goes quiet. */
function pour(perSecond: number, chars: number, seconds: number): number | null {
  let quietAt: number | null = null;
  for (let n = 0; n < perSecond * seconds; n++) {
    view.write(line(chars));
    if (quietAt === null && log.getAttribute('aria-live') === 'off') quietAt = Math.floor(n / perSecond);
    vi.advanceTimersByTime(1000 / perSecond);
  }
  return quietAt;
}

describe('the log for screen readers', () => {
  it.each([
    // what the game sends, lines a second × characters, for how long -> the second the log goes quiet (null: never)
    { what: 'steady text at 10 lines a second', perSecond: 10, chars: 54, seconds: 20, quiet: [1, 4] },
    { what: 'steady text at 25 lines a second', perSecond: 25, chars: 48, seconds: 10, quiet: [0, 2] },
    { what: 'short lines past 30 a second', perSecond: 40, chars: 4, seconds: 3, quiet: [0, 1] },
    { what: 'a line of 40 characters a second', perSecond: 1, chars: 40, seconds: 120, quiet: null },
    { what: 'two short lines a second', perSecond: 2, chars: 20, seconds: 120, quiet: null },
  ])('$what', ({ perSecond, chars, seconds, quiet }) => {
    const quietAt = pour(perSecond, chars, seconds);
    if (quiet === null) {
      expect(quietAt).toBeNull();
      expect(summary.textContent).toBe('');
    } else {
      expect(quietAt).toBeGreaterThanOrEqual(quiet[0]);
      expect(quietAt).toBeLessThanOrEqual(quiet[1]);
    }
  });

  it('reads a room described in full at once, and again a few seconds later', () => {
    for (let look = 0; look < 2; look++) {
      view.write(Array.from({ length: 12 }, () => line(70)).flat());
      expect(log.getAttribute('aria-live')).toBe('polite');
      vi.advanceTimersByTime(8000);
    }
  });

  it('reads the log again once the text slows to what speech says, with a last summary of what went unread', () => {
    pour(10, 54, 10);
    expect(log.getAttribute('aria-live')).toBe('off');
    for (let second = 0; second < 2 * (CALM_AFTER_MS / 1000) + 1; second++) {
      view.write(line(30));
      vi.advanceTimersByTime(1000);
    }
    expect(log.getAttribute('aria-live')).toBe('polite');
    expect(summary.textContent).toMatch(/^\d+ new lines$/);
  });
});
