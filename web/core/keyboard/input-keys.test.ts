import { describe, expect, it } from 'vitest';
import { editingText, inputKeyAction, repeatGate, type InputKeyContext } from './input-keys';
import { key } from './test-support';

const input = (over: Partial<InputKeyContext> = {}): InputKeyContext => ({
  hasTab: true,
  secret: false,
  connected: true,
  arrowsMove: false,
  tabCount: 2,
  editingText: false,
  scrolledBack: false,
  pressBound: () => false,
  ...over,
});

const bound = () => true;

describe('inputKeyAction', () => {
  it.each([
    { case: 'Tab completes', event: key('Tab'), action: { do: 'complete', step: 1 } },
    { case: 'Shift+Tab completes backwards', event: key('Tab', { shiftKey: true }), action: { do: 'complete', step: -1 } },
    {
      case: "Shift+Tab as WebKitGTK gives it (no key value, the Tab key's code) completes backwards",
      event: key('Unidentified', { shiftKey: true }, 'Tab'),
      action: { do: 'complete', step: -1 },
    },
    { case: 'another unidentified key is no completion', event: key('Unidentified', {}, 'F13'), action: { do: 'default' } },
    { case: 'Ctrl+Tab is no completion', event: key('Tab', { ctrlKey: true }), action: { do: 'default' } },
    { case: 'Enter sends', event: key('Enter'), action: { do: 'submit' } },
    { case: 'Shift+Enter sends too', event: key('Enter', { shiftKey: true }), action: { do: 'submit' } },
    {
      case: 'Escape while scrolled back goes to the newest text',
      event: key('Escape'),
      context: { scrolledBack: true },
      action: { do: 'bottom' },
    },
    { case: 'Escape at the bottom is the default', event: key('Escape'), action: { do: 'default' } },
    {
      case: 'Shift+Escape while scrolled back is no jump',
      event: key('Escape', { shiftKey: true }),
      context: { scrolledBack: true },
      action: { do: 'default' },
    },
    {
      case: 'Ctrl+Up recalls, even while arrows move',
      event: key('ArrowUp', { ctrlKey: true }),
      context: { arrowsMove: true },
      action: { do: 'history', step: -1 },
    },
    { case: 'Ctrl+Shift+Down recalls', event: key('ArrowDown', { ctrlKey: true, shiftKey: true }), action: { do: 'history', step: 1 } },
    { case: 'Shift+Page Down scrolls', event: key('PageDown', { shiftKey: true }), action: { do: 'scroll', dir: 1 } },
    { case: 'Left on an empty input goes to the previous tab', event: key('ArrowLeft'), action: { do: 'cycle', step: -1 } },
    { case: 'Right on a selected line goes to the next tab', event: key('ArrowRight'), action: { do: 'cycle', step: 1 } },
    { case: 'Right while editing moves the caret', event: key('ArrowRight'), context: { editingText: true }, action: { do: 'default' } },
    { case: 'Right with one tab moves the caret', event: key('ArrowRight'), context: { tabCount: 1 }, action: { do: 'default' } },
    {
      case: 'Right on a secret tab switches tabs too',
      event: key('ArrowRight'),
      context: { secret: true },
      action: { do: 'cycle', step: 1 },
    },
    { case: 'Shift+Right selects', event: key('ArrowRight', { shiftKey: true }), action: { do: 'default' } },
    { case: 'Up recalls while arrows recall', event: key('ArrowUp'), action: { do: 'history', step: -1 } },
    {
      case: 'a bound Up while arrows recall still recalls',
      event: key('ArrowUp'),
      context: { pressBound: bound },
      action: { do: 'history', step: -1 },
    },
    { case: 'Up on a secret tab does nothing of ours', event: key('ArrowUp'), context: { secret: true }, action: { do: 'default' } },
    {
      case: 'a bound Up while arrows move presses the binding',
      event: key('ArrowUp'),
      context: { arrowsMove: true, pressBound: bound },
      action: { do: 'bound' },
    },
    {
      case: 'Up while arrows move, unbound, recalls',
      event: key('ArrowUp'),
      context: { arrowsMove: true },
      action: { do: 'history', step: -1 },
    },
    {
      case: 'a bound Up while editing recalls',
      event: key('ArrowUp'),
      context: { arrowsMove: true, editingText: true, pressBound: bound },
      action: { do: 'history', step: -1 },
    },
    {
      case: 'a bound Page Up while disconnected keeps its default',
      event: key('PageUp'),
      context: { connected: false, pressBound: bound },
      action: { do: 'default' },
    },
    { case: 'a bound Home presses the binding', event: key('Home'), context: { pressBound: bound }, action: { do: 'bound' } },
    {
      case: 'a bound numpad key presses the binding',
      event: key('8', {}, 'Numpad8'),
      context: { pressBound: bound },
      action: { do: 'bound' },
    },
    {
      case: 'a bound letter while editing is typed',
      event: key('n'),
      context: { editingText: true, pressBound: bound },
      action: { do: 'default' },
    },
    {
      case: 'a bound letter on an empty input presses the binding',
      event: key('n'),
      context: { pressBound: bound },
      action: { do: 'bound' },
    },
    {
      case: 'a bound F1 while editing presses the binding',
      event: key('F1'),
      context: { editingText: true, pressBound: bound },
      action: { do: 'bound' },
    },
    {
      case: 'a bound F1 on a secret tab keeps its default',
      event: key('F1'),
      context: { secret: true, pressBound: bound },
      action: { do: 'default' },
    },
    {
      case: 'a bound F1 without a tab keeps its default',
      event: key('F1'),
      context: { hasTab: false, pressBound: bound },
      action: { do: 'default' },
    },
  ])('$case', ({ event, context, action }) => {
    expect(inputKeyAction(event, input(context))).toEqual(action);
  });
});

describe('editingText', () => {
  it.each([
    { value: '', start: 0, end: 0, editing: false },
    { value: 'look', start: 0, end: 4, editing: false },
    { value: 'look', start: 4, end: 4, editing: true },
    { value: 'look', start: 1, end: 4, editing: true },
  ])('"$value" selected $start-$end: $editing', ({ value, start, end, editing }) => {
    expect(editingText(value, start, end)).toBe(editing);
  });
});

describe('repeatGate', () => {
  it('lets a held key through at most every 250 ms and a fresh press always', () => {
    const presses: [boolean, number][] = [
      [false, 0],
      [true, 10],
      [true, 100],
      [true, 270],
      [false, 280],
      [true, 400],
      [true, 520],
      [true, 530],
    ];
    let last: number | null = null;
    const passed = presses.map(([repeat, now]) => {
      const gate = repeatGate(repeat, now, last);
      last = gate.lastRepeat;
      return gate.pass;
    });
    expect(passed).toEqual([true, true, false, true, true, false, true, false]);
  });
});
