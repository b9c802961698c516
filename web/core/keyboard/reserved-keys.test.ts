import { describe, expect, it } from 'vitest';
import { reservedKeyMessage } from './reserved-keys';

describe('reservedKeyMessage', () => {
  it.each([
    { combo: 'Ctrl+KeyK', desktop: true, message: "Ctrl+K is Quillmere's aliases, actions, keys and scripts; choose another key." },
    { combo: 'Ctrl+Shift+KeyD', desktop: false, message: "Ctrl+Shift+D is Quillmere's protocol debug view; choose another key." },
    { combo: 'Shift+Tab', desktop: false, message: "Shift+Tab is Quillmere's word completion; choose another key." },
    { combo: 'Ctrl+ArrowDown', desktop: true, message: "Ctrl+Down arrow is Quillmere's command history; choose another key." },
    { combo: 'Shift+PageUp', desktop: true, message: "Shift+Page Up is Quillmere's scrolling back; choose another key." },
    { combo: 'Ctrl+Equal', desktop: true, message: "Ctrl+Equal is Quillmere's zoom; choose another key." },
    { combo: 'Ctrl+Equal', desktop: false, message: null },
    { combo: 'Ctrl+KeyF', desktop: true, message: "Ctrl+F is Quillmere's find; choose another key." },
    { combo: 'Ctrl+KeyF', desktop: false, message: null },
    { combo: 'Ctrl+Digit3', desktop: true, message: "Ctrl+3 is Quillmere's switching tabs; choose another key." },
    { combo: 'Alt+Digit3', desktop: true, message: null },
    { combo: 'Alt+Digit9', desktop: false, message: "Alt+9 is Quillmere's switching tabs; choose another key." },
    { combo: 'Ctrl+Digit3', desktop: false, message: null },
    { combo: 'Alt+Digit0', desktop: false, message: null },
    { combo: 'Ctrl+Alt+KeyK', desktop: true, message: null },
    { combo: 'F5', desktop: true, message: null },
  ])('$combo (desktop $desktop)', ({ combo, desktop, message }) => {
    expect(reservedKeyMessage(combo, true, desktop)).toBe(message);
  });

  it.each([
    {
      combo: 'ArrowUp',
      arrowsMove: false,
      message: 'Up arrow recalls commands, edits them and switches tabs (Settings › Input › Arrow keys); choose another key.',
    },
    {
      combo: 'ArrowLeft',
      arrowsMove: false,
      message: 'Left arrow recalls commands, edits them and switches tabs (Settings › Input › Arrow keys); choose another key.',
    },
    { combo: 'ArrowUp', arrowsMove: true, message: null },
    { combo: 'Shift+ArrowUp', arrowsMove: false, message: null },
    { combo: 'Home', arrowsMove: false, message: null },
  ])('$combo while arrows move: $arrowsMove', ({ combo, arrowsMove, message }) => {
    expect(reservedKeyMessage(combo, arrowsMove, true)).toBe(message);
  });
});
