import { describe, expect, it } from 'vitest';
import { key } from './test-support';
import type { KeyEventLike } from './key-event';
import { isBrowserKey, tabSwitchDigit, windowKeyAction, zoomStep, type WindowKeyAction, type WindowKeyContext } from './window-keys';

describe('zoomStep', () => {
  it.each([
    { zoom: 1.3, step: 0, to: 1 },
    { zoom: 1, step: 0.1, to: 1.1 },
    { zoom: 0.7, step: 0.1, to: 0.8 },
    { zoom: 1.25, step: -0.1, to: 1.2 },
    { zoom: 2, step: 0.1, to: 2 },
    { zoom: 0.5, step: -0.1, to: 0.5 },
    { zoom: 0.2, step: 0.1, to: 0.5 },
  ])('$zoom by $step gives $to', ({ zoom, step, to }) => {
    expect(zoomStep(zoom, step)).toBe(to);
  });

  it.each([
    { from: 1, steps: [0.1, 0.1, 0.1], to: 1.3 },
    { from: 1.7, steps: [0], to: 1 },
    { from: 0.5, steps: Array(15).fill(0.1), to: 2 },
    { from: 2, steps: Array(15).fill(-0.1), to: 0.5 },
  ])('presses from $from land exactly on $to', ({ from, steps, to }) => {
    expect(steps.reduce(zoomStep, from)).toBe(to);
  });
});

describe('tabSwitchDigit', () => {
  it.each([
    { desktop: true, event: key('3', { ctrlKey: true }), index: 2 },
    { desktop: true, event: key('3', { altKey: true }), index: null },
    { desktop: false, event: key('3', { altKey: true }), index: 2 },
    { desktop: false, event: key('3', { ctrlKey: true }), index: null },
    { desktop: true, event: key('9', { ctrlKey: true }), index: 8 },
    { desktop: true, event: key('0', { ctrlKey: true }), index: null },
    { desktop: true, event: key('!', { ctrlKey: true, shiftKey: true }, 'Digit1'), index: null },
    { desktop: true, event: key('1', { ctrlKey: true, altKey: true }), index: null },
    { desktop: true, event: key('1', { ctrlKey: true, metaKey: true }), index: null },
    { desktop: false, event: key('¡', { altKey: true }, 'Digit1'), index: 0 },
    { desktop: true, event: key('1', { ctrlKey: true }, 'Numpad1'), index: null },
  ])('desktop $desktop: $event.code with ctrl $event.ctrlKey alt $event.altKey gives $index', ({ desktop, event, index }) => {
    expect(tabSwitchDigit(event, desktop)).toBe(index);
  });
});

const page = (over: Partial<WindowKeyContext> = {}): WindowKeyContext => ({
  desktop: true,
  handled: false,
  asking: false,
  promptOpen: false,
  dialogOpen: false,
  paneOpen: false,
  gameTab: true,
  inOwnKeys: false,
  focusInInput: false,
  onControl: false,
  inOutput: false,
  typing: true,
  arrowsMove: false,
  pressBound: () => false,
  ...over,
});

/** A key, where it is pressed, and the rule it must meet. */
interface WindowKeyCase {
  case: string;
  event: KeyEventLike;
  context?: Partial<WindowKeyContext>;
  action: WindowKeyAction | null;
}

describe('windowKeyAction', () => {
  it.each<WindowKeyCase>([
    { case: 'Ctrl+= zooms in', event: key('=', { ctrlKey: true }), action: { do: 'zoom', step: 0.1 } },
    { case: 'Ctrl+Shift++ zooms in', event: key('+', { ctrlKey: true, shiftKey: true }, 'Equal'), action: { do: 'zoom', step: 0.1 } },
    { case: 'Ctrl+_ zooms out', event: key('_', { ctrlKey: true, shiftKey: true }, 'Minus'), action: { do: 'zoom', step: -0.1 } },
    {
      case: 'Ctrl+0 resets the zoom, even in a dialog',
      event: key('0', { ctrlKey: true }),
      context: { dialogOpen: true },
      action: { do: 'zoom', step: 0 },
    },
    {
      case: 'zoom keys are left to the browser in the web client',
      event: key('=', { ctrlKey: true }),
      context: { desktop: false },
      action: null,
    },
    { case: 'a zoom key already handled is not zoom', event: key('-', { ctrlKey: true }), context: { handled: true }, action: null },
    { case: 'Ctrl+Alt+= is no zoom', event: key('=', { ctrlKey: true, altKey: true }), action: null },
    {
      case: 'Ctrl+, opens Settings, even in a dialog',
      event: key(',', { ctrlKey: true }),
      context: { dialogOpen: true },
      action: { do: 'settings' },
    },
    { case: 'Ctrl+Shift+, is not Settings', event: key('<', { ctrlKey: true, shiftKey: true }, 'Comma'), action: null },
    {
      case: 'Escape answers an open question no first',
      event: key('Escape'),
      context: { asking: true, promptOpen: true, dialogOpen: true },
      action: { do: 'answer-no' },
    },
    {
      case: 'Escape closes the prompts',
      event: key('Escape'),
      context: { promptOpen: true, dialogOpen: true },
      action: { do: 'close-prompts' },
    },
    { case: 'Escape in another dialog is left to it', event: key('Escape'), context: { dialogOpen: true }, action: null },
    { case: 'a dialog stops the rest', event: key('m', { ctrlKey: true }), context: { dialogOpen: true }, action: null },
    { case: 'Ctrl+M mutes', event: key('m', { ctrlKey: true }), action: { do: 'mute' } },
    { case: 'Ctrl+Shift+M does not mute', event: key('M', { ctrlKey: true, shiftKey: true }), action: null },
    { case: 'Alt+M opens the map by physical key', event: key('µ', { altKey: true }, 'KeyM'), action: { do: 'map' } },
    { case: 'Alt+M outside the built-in game', event: key('m', { altKey: true }), context: { gameTab: false }, action: null },
    { case: 'Ctrl+F finds in the desktop app', event: key('f', { ctrlKey: true }), action: { do: 'find' } },
    { case: "Ctrl+F is the browser's in the web client", event: key('f', { ctrlKey: true }), context: { desktop: false }, action: null },
    {
      case: 'Ctrl+K toggles the panel, also from inside it',
      event: key('k', { ctrlKey: true }),
      context: { inOwnKeys: true },
      action: { do: 'panel' },
    },
    { case: 'the tab strip keeps Ctrl+Tab', event: key('Tab', { ctrlKey: true }), context: { inOwnKeys: true }, action: null },
    { case: 'Ctrl+End goes to the newest text', event: key('End', { ctrlKey: true }), action: { do: 'bottom' } },
    {
      case: 'Ctrl+End from the input too',
      event: key('End', { ctrlKey: true }),
      context: { focusInInput: true },
      action: { do: 'bottom' },
    },
    { case: 'Ctrl+End stays with a dialog', event: key('End', { ctrlKey: true }), context: { dialogOpen: true }, action: null },
    { case: 'End alone is no jump', event: key('End'), context: { focusInInput: true }, action: null },
    { case: 'Escape closes an open pane or panel', event: key('Escape'), context: { paneOpen: true }, action: { do: 'close-pane' } },
    {
      case: 'Escape taken by the panel itself closes nothing',
      event: key('Escape'),
      context: { paneOpen: true, handled: true, inOwnKeys: true },
      action: null,
    },
    { case: 'Escape over a dialog leaves the panes', event: key('Escape'), context: { paneOpen: true, dialogOpen: true }, action: null },
    { case: 'Ctrl+Shift+D flips the debug view', event: key('D', { ctrlKey: true, shiftKey: true }), action: { do: 'debug' } },
    {
      case: 'Ctrl+Shift+D flips it over a dialog too',
      event: key('D', { ctrlKey: true, shiftKey: true }),
      context: { dialogOpen: true },
      action: { do: 'debug' },
    },
    {
      case: 'Ctrl+Shift+D is left to a field with its own keys',
      event: key('D', { ctrlKey: true, shiftKey: true }),
      context: { inOwnKeys: true, dialogOpen: true },
      action: null,
    },
    {
      case: 'Ctrl+Tab goes to the next tab',
      event: key('Tab', { ctrlKey: true }),
      context: { focusInInput: true },
      action: { do: 'cycle', step: 1 },
    },
    {
      case: 'Ctrl+Shift+Tab goes to the previous tab',
      event: key('Tab', { ctrlKey: true, shiftKey: true }),
      action: { do: 'cycle', step: -1 },
    },
    {
      case: 'Ctrl+Shift+Tab as WebKitGTK gives it goes to the previous tab',
      event: key('Unidentified', { ctrlKey: true, shiftKey: true }, 'Tab'),
      action: { do: 'cycle', step: -1 },
    },
    {
      case: 'Ctrl+2 picks the second tab in the desktop app',
      event: key('2', { ctrlKey: true }),
      context: { focusInInput: true },
      action: { do: 'tab', index: 1 },
    },
    {
      case: 'Alt+2 picks the second tab in the web client',
      event: key('2', { altKey: true }),
      context: { desktop: false },
      action: { do: 'tab', index: 1 },
    },
    { case: 'Shift+Page Up scrolls outside the input', event: key('PageUp', { shiftKey: true }), action: { do: 'scroll', dir: -1 } },
    {
      case: "Shift+Page Up in the input was the input's",
      event: key('PageUp', { shiftKey: true }),
      context: { focusInInput: true },
      action: null,
    },
    { case: 'a bound key outside the input', event: key('F1'), context: { pressBound: () => true }, action: { do: 'bound' } },
    { case: 'a bound arrow while arrows recall is not pressed', event: key('ArrowUp'), context: { pressBound: () => true }, action: null },
    {
      case: 'a bound arrow while arrows move',
      event: key('ArrowUp'),
      context: { pressBound: () => true, arrowsMove: true },
      action: { do: 'bound' },
    },
    {
      case: 'Page Down bound to walking scrolls the focused output instead',
      event: key('PageDown'),
      context: { inOutput: true, pressBound: () => true },
      action: null,
    },
    {
      case: 'a bound arrow scrolls the focused output while arrows move',
      event: key('ArrowUp'),
      context: { inOutput: true, pressBound: () => true, arrowsMove: true },
      action: null,
    },
    {
      case: 'a bound F1 on the output is still pressed',
      event: key('F1'),
      context: { inOutput: true, pressBound: () => true },
      action: { do: 'bound' },
    },
    {
      case: 'a bound Ctrl+Home on the output is still pressed',
      event: key('Home', { ctrlKey: true }),
      context: { inOutput: true, pressBound: () => true },
      action: { do: 'bound' },
    },
    { case: 'a letter on the output moves to the input', event: key('l'), context: { inOutput: true }, action: { do: 'focus-input' } },
    { case: 'a secret tab presses no binding', event: key('F1'), context: { pressBound: () => true, typing: false }, action: null },
    { case: 'a letter moves to the input', event: key('l'), action: { do: 'focus-input' } },
    { case: 'Enter moves to the input', event: key('Enter'), action: { do: 'focus-input' } },
    { case: 'Enter on a button stays with it', event: key('Enter'), context: { onControl: true }, action: null },
    { case: 'Space on a button stays with it', event: key(' '), context: { onControl: true }, action: null },
    { case: 'a letter on a button moves to the input', event: key('l'), context: { onControl: true }, action: { do: 'focus-input' } },
    { case: 'Ctrl+L goes nowhere', event: key('l', { ctrlKey: true }), action: null },
    { case: 'F2 goes nowhere', event: key('F2'), action: null },
  ])('$case', ({ event, context, action }) => {
    expect(windowKeyAction(event, page(context))).toEqual(action);
  });

  it('asks for a binding only when the rules before it let the key through', () => {
    let asked = 0;
    const pressBound = () => (asked++, false);
    windowKeyAction(key('F1'), page({ pressBound, focusInInput: true }));
    windowKeyAction(key('F1'), page({ pressBound, dialogOpen: true }));
    windowKeyAction(key('k', { ctrlKey: true }), page({ pressBound }));
    expect(asked).toBe(0);
    windowKeyAction(key('F1'), page({ pressBound }));
    expect(asked).toBe(1);
  });
});

describe('isBrowserKey', () => {
  it.each([
    { event: key('F5'), blocked: true },
    { event: key('F3'), blocked: true },
    { event: key('F7'), blocked: true },
    { event: key('r', { ctrlKey: true }), blocked: true },
    { event: key('R', { ctrlKey: true, shiftKey: true }), blocked: true },
    { event: key('p', { metaKey: true }), blocked: true },
    { event: key('u', { ctrlKey: true }), blocked: true },
    { event: key('h', { ctrlKey: true }), blocked: true },
    { event: key('a', { ctrlKey: true }), blocked: false },
    { event: key('c', { ctrlKey: true }), blocked: false },
    { event: key('r'), blocked: false },
    { event: key('F6'), blocked: false },
  ])('$event.key with ctrl $event.ctrlKey: $blocked', ({ event, blocked }) => {
    expect(isBrowserKey(event)).toBe(blocked);
  });
});
