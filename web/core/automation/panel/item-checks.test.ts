import { describe, expect, it } from 'vitest';
import type { ActionItem, AliasItem, KeyItem, ScriptItem, TimerItem } from '../items';
import { isSlowPattern } from '../slow-pattern';
import { CHECK_TEXTS, checkItem, codeToCommands, type SlowCheck } from './item-checks';
import { newItem, type AnyItem, type ItemKind } from './kinds';

// Timed on a clock that never moves, so a busy machine cannot make a plain pattern look slow;
// a runaway regex is still found.
const untimed: SlowCheck = (pattern, match) => isSlowPattern(pattern, match, 20, { now: () => 0 });

const item = <T extends AnyItem>(kind: ItemKind, fields: Partial<T>): T => ({ ...(newItem(kind, () => 'id') as T), ...fields });

describe('the save checks', () => {
  it.each<[string, ItemKind, Partial<AnyItem>, string | null]>([
    ['an empty pattern', 'aliases', { pattern: '', send: 'x' }, CHECK_TEXTS.pattern],
    ['a runaway regex, before its validity', 'aliases', { pattern: '(a+)+', match: 'regex', send: 'x' }, CHECK_TEXTS.runaway],
    ['the same text as a plain contains pattern', 'aliases', { pattern: '(a+)+', match: 'contains', send: 'x' }, null],
    ['an invalid regex', 'highlights', { pattern: '(unclosed', match: 'regex' }, CHECK_TEXTS.invalid],
    ['a pattern found too slow', 'actions', { pattern: '%1 %2 %3', match: 'contains', gag: true }, CHECK_TEXTS.slow],
    ['a timer of 0.4 seconds', 'timers', { seconds: 0.4, send: 'x' }, CHECK_TEXTS.seconds],
    ['a timer past a day', 'timers', { seconds: 86401, send: 'x' }, CHECK_TEXTS.seconds],
    ['a timer that is not a number', 'timers', { seconds: Number.NaN, send: 'x' }, CHECK_TEXTS.seconds],
    ['a key without its key', 'keys', { key: '', send: 'x' }, CHECK_TEXTS.key],
    ['a blank send', 'keys', { key: 'F5', send: '  ' }, CHECK_TEXTS.send],
    ['a blank Lua send', 'aliases', { pattern: 'k', send: ' ', lua: true }, CHECK_TEXTS.lua],
    ['an action that does nothing', 'actions', { pattern: 'x' }, CHECK_TEXTS.action],
    ['an action that only hides the line', 'actions', { pattern: 'x', gag: true }, null],
    [
      'an action with a sound outside the folder',
      'actions',
      { pattern: 'x', sound: { file: '../a.ogg', channel: 'effects', volume: 70 } },
      CHECK_TEXTS.sound,
    ],
    ['an action with a sound only', 'actions', { pattern: 'x', sound: { file: 'bell.ogg', channel: 'effects', volume: 70 } }, null],
    ['a script', 'scripts', { code: '' }, null],
  ])('%s', (name, kind, fields, expected) => {
    // How slow a pattern is has its own tests; here the slow case stands for one found too slow.
    const result = checkItem(kind, item(kind, fields), name === 'a pattern found too slow' ? () => true : untimed);
    expect('error' in result ? result.error : null).toBe(expected);
  });

  it('tidies what it passes and leaves its input alone', () => {
    const timer = item<TimerItem>('timers', { seconds: 1.6, send: 'x', folder: '  Combat ' });
    expect(checkItem('timers', timer, untimed)).toEqual({ item: { ...timer, seconds: 2, folder: 'Combat' } });
    expect(timer.seconds).toBe(1.6);
    expect(checkItem('timers', item<TimerItem>('timers', { seconds: 2.5, send: 'x' }))).toMatchObject({ item: { seconds: 3 } });
    expect(checkItem('scripts', item<ScriptItem>('scripts', { name: '   ' }))).toMatchObject({ item: { name: 'Untitled script' } });
    expect(checkItem('keys', item<KeyItem>('keys', { key: 'F5', send: 'look' }))).toMatchObject({ item: { key: 'F5' } });
    expect(checkItem('aliases', item<AliasItem>('aliases', { pattern: 'k', send: 'kill' }), untimed)).toMatchObject({
      item: { match: 'exact' },
    });
    expect(checkItem('actions', item<ActionItem>('actions', { pattern: 'x', substitute: 'y' }), untimed)).toMatchObject({
      item: { substitute: 'y' },
    });
  });
});

describe('Lua code as commands', () => {
  it.each([
    ['three lines, one blank', 'kill orc\n\n  loot  ', 'kill orc;loot'],
    ['Windows line ends', 'a\r\nb', 'a;b'],
    ['nothing but blanks', '\n \n', ''],
  ])('%s', (_name, code, commands) => {
    expect(codeToCommands(code)).toBe(commands);
  });
});
