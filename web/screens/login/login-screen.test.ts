// @vitest-environment happy-dom
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountLoginScreen } from './index';
import { DEFAULT_CREDITS, SECOND_TAGLINE, TAGLINE, wireText } from './login-art';
import { PROMPT_AT } from './LoginScreen.svelte';
import { fakeCanvas, sized } from './screen-test-support';

beforeEach(() => {
  vi.useFakeTimers();
  fakeCanvas();
  document.body.replaceChildren();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const CREDITS = ['Based on ROM 2.4', 'Merc 2.1', 'Dovetide'];

function shown(still: boolean, credits: readonly string[] = CREDITS) {
  const screen = mountLoginScreen(still, credits);
  document.body.appendChild(screen.el);
  sized(screen.el.querySelector<HTMLElement>('.lamplight')!, 900, 420);
  screen.start();
  flushSync();
  return screen;
}

/** What a reader sees: the rows' typed text, and the rows faded in. */
function seen(el: HTMLElement): string[] {
  return [...el.querySelectorAll<HTMLElement>('.lamplight-text > .row')]
    .filter((row) => !row.classList.contains('fade') || row.classList.contains('shown'))
    .map((row) => (row.textContent ?? '').trim())
    .filter(Boolean);
}

const at = (ms: number) => {
  vi.advanceTimersByTime(ms);
  flushSync();
};

describe('the lamplight screen', () => {
  it('has its own art, the given credits and its accessible name', () => {
    const screen = shown(true);
    const text = screen.el.querySelector('.lamplight-text')!;
    expect(text.getAttribute('role')).toBe('img');
    expect(text.getAttribute('aria-label')).toBe(
      'The Dovetide login screen: four lanterns on a wire over the DOVETIDE logo, the tagline and the credits.',
    );
    expect(screen.el.querySelectorAll('.lantern')).toHaveLength(4);
    const rows = seen(screen.el);
    expect(rows[0]).toBe(wireText().trim());
    expect(rows.slice(-5)).toEqual([TAGLINE, SECOND_TAGLINE, ...CREDITS]);
    expect(rows).toHaveLength(1 + 5 + 2 + 3);
  });

  it('the wire runs from column 2 to 73 with a dot at each lantern', () => {
    expect(wireText()).toBe(`  .${'-'.repeat(12)}.${'-'.repeat(17)}.${'-'.repeat(18)}.${'-'.repeat(17)}.---`);
    expect([TAGLINE.length, SECOND_TAGLINE.length]).toEqual([38, 24]);
  });

  it('takes its default credits when none are given', () => {
    expect(seen(shown(true, []).el).slice(-3)).toEqual([...DEFAULT_CREDITS]);
  });

  it.each([
    [499, 0, '', '', 0],
    [500, 1, '', '', 0],
    [1140, 5, '', '', 0],
    [1500, 5, 'T', '', 0],
    [1500 + 37 * 38, 5, TAGLINE, '', 0],
    [3294 + 23 * 52, 5, TAGLINE, SECOND_TAGLINE, 0],
    [4942, 5, TAGLINE, SECOND_TAGLINE, 1],
    [4942 + 500, 5, TAGLINE, SECOND_TAGLINE, 3],
  ])('at %i ms shows %i logo rows, %j, %j and %i credits', (ms, logo, first, second, credits) => {
    const screen = shown(false);
    expect(screen.promptAt).toBe(PROMPT_AT);
    at(ms);
    const el = screen.el;
    expect(el.querySelectorAll('.lamplight-text > .row.fade.shown').length).toBe(logo + credits);
    const typed = [...el.querySelectorAll<HTMLElement>('.lamplight-text > .row:not(.fade)')]
      .slice(1)
      .map((row) => row.firstChild?.textContent ?? '');
    expect(typed.map((t) => t.trim())).toEqual([first, second]);
  });

  it('prompts at 6042 ms, and at once in still mode', () => {
    expect(PROMPT_AT).toBe(6042);
    expect(shown(true).promptAt).toBe(0);
  });

  it('stops on a still picture whose reveal still completes, and joins the prompt at the text edge', () => {
    const screen = shown(false);
    at(500);
    screen.view.stop();
    flushSync();
    expect(screen.el.querySelector('.lamplight')!.classList.contains('still')).toBe(true);
    at(PROMPT_AT);
    expect(seen(screen.el).slice(-5)).toEqual([TAGLINE, SECOND_TAGLINE, ...CREDITS]);
    const prompt = document.createElement('div');
    screen.view.joinPrompt(prompt);
    expect(prompt.classList.contains('lamplight-prompt')).toBe(true);
    expect(prompt.style.fontSize).toBe('15px');
    expect(prompt.style.paddingLeft).toMatch(/px$/);
  });
});
