import { describe, expect, it } from 'vitest';
import { keyCombo, keyLabel } from './keys';
import { defaultGlobalAutomation } from './items';

const press = (code: string, held: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  code,
  ...held,
});

describe('keyCombo', () => {
  it.each([
    { event: press('KeyK', { ctrlKey: true }), combo: 'Ctrl+KeyK' },
    { event: press('Numpad8'), combo: 'Numpad8' },
    { event: press('F5', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), combo: 'Ctrl+Alt+Shift+Meta+F5' },
    { event: press('Comma', { shiftKey: true }), combo: 'Shift+Comma' },
  ])('$combo', ({ event, combo }) => {
    expect(keyCombo(event)).toBe(combo);
  });
});

describe('keyLabel', () => {
  it.each([
    ['Ctrl+Shift+KeyK', 'Ctrl+Shift+K'],
    ['Numpad5', 'Keypad 5'],
    ['NumpadAdd', 'Keypad Add'],
    ['ArrowLeft', 'Left arrow'],
    ['Alt+Digit1', 'Alt+1'],
    ['PageUp', 'Page Up'],
    ['Shift+PageDown', 'Shift+Page Down'],
    ['Keyk', 'Keyk'],
    ['KeyKK', 'KeyKK'],
    ['F5', 'F5'],
    ['Comma', 'Comma'],
  ])('%s reads %s', (combo, label) => {
    expect(keyLabel(combo)).toBe(label);
  });
});

describe('defaultGlobalAutomation', () => {
  it('binds the keypad and the arrow keys with fresh ids', () => {
    let n = 0;
    const set = defaultGlobalAutomation(() => `id-${n++}`);
    expect(set.keys.map((k) => [k.key, k.send, k.folder])).toEqual([
      ['Numpad8', 'north', 'Keypad'],
      ['Numpad2', 'south', 'Keypad'],
      ['Numpad4', 'west', 'Keypad'],
      ['Numpad6', 'east', 'Keypad'],
      ['Numpad9', 'up', 'Keypad'],
      ['Numpad3', 'down', 'Keypad'],
      ['Numpad5', 'look', 'Keypad'],
      ['ArrowUp', 'north', 'Arrow keys'],
      ['ArrowDown', 'south', 'Arrow keys'],
      ['ArrowLeft', 'west', 'Arrow keys'],
      ['ArrowRight', 'east', 'Arrow keys'],
      ['PageUp', 'up', 'Arrow keys'],
      ['PageDown', 'down', 'Arrow keys'],
    ]);
    expect(new Set(set.keys.map((k) => k.id)).size).toBe(13);
    expect(set.keys.every((k) => k.enabled && !k.lua)).toBe(true);
    expect({ ...set, keys: [] }).toEqual({
      aliases: [],
      actions: [],
      highlights: [],
      timers: [],
      keys: [],
      scripts: [],
      variables: {},
      disabledFolders: [],
    });
  });
});
