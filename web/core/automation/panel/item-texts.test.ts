import { describe, expect, it } from 'vitest';
import { deletedText, rowText } from './item-texts';
import { newItem, type AnyItem, type ItemKind } from './kinds';

const item = (kind: ItemKind, fields: Partial<AnyItem>): AnyItem => ({ ...newItem(kind, () => 'id'), ...fields }) as AnyItem;

describe('row texts', () => {
  it.each<[string, ItemKind, Partial<AnyItem>, string, string]>([
    ['an alias', 'aliases', { pattern: 'k %1', send: 'kill %1' }, 'k %1', 'kill %1'],
    ['a Lua alias', 'aliases', { pattern: 'k', send: '-- kill\n\n  send("kill")  \nend', lua: true }, 'k', 'Lua: send("kill")'],
    ['a key', 'keys', { key: 'Ctrl+KeyQ', send: 'quaff' }, 'Ctrl+Q', 'quaff'],
    ['a key not yet bound', 'keys', { send: 'x' }, '(no key)', 'x'],
    ['a Lua key', 'keys', { key: 'F5', send: 'echo(1)', lua: true }, 'F5', 'Lua: echo(1)'],
    ['a timer', 'timers', { seconds: 30, send: 'save' }, 'Every 30s', 'save'],
    ['a highlight', 'highlights', { pattern: 'gold', wholeLine: true }, 'gold', 'whole line'],
    ['a text highlight', 'highlights', { pattern: 'gold' }, 'gold', 'matching text'],
    [
      'an action with every part',
      'actions',
      {
        pattern: 'tells you',
        send: 'reply ok',
        gag: true,
        substitute: 'TELL',
        sound: { file: 'tell.ogg', channel: 'effects', volume: 70 },
      },
      'tells you',
      'send reply ok · hide line · show “TELL” · play tell.ogg',
    ],
    ['a Lua action', 'actions', { pattern: 'x', send: 'deleteLine()', lua: true, gag: true }, 'x', 'Lua: deleteLine() · hide line'],
  ])('%s', (_name, kind, fields, main, detail) => {
    expect(rowText(kind, item(kind, fields))).toEqual({ main, detail, error: false });
  });

  it('shows a recorded Lua error in place of the detail', () => {
    expect(rowText('aliases', item('aliases', { pattern: 'k', send: 'x(', lua: true }), { message: 'oops' })).toEqual({
      main: 'k',
      detail: 'oops',
      error: true,
    });
  });
});

describe('the deletion text', () => {
  it.each<[string, ItemKind, Partial<AnyItem>, string]>([
    ['a pattern', 'aliases', { pattern: 'k %1' }, 'Deleted alias "k %1".'],
    ['a script name', 'scripts', { name: 'Combat' }, 'Deleted script "Combat".'],
    ['a key', 'keys', { key: 'F5' }, 'Deleted key "F5".'],
    ['a timer', 'timers', { seconds: 60 }, 'Deleted timer "every 60s".'],
    ['an empty pattern', 'actions', { pattern: '' }, 'Deleted action.'],
    ['40 characters, kept whole', 'aliases', { pattern: 'x'.repeat(40) }, `Deleted alias "${'x'.repeat(40)}".`],
    ['41 characters, cut to 39', 'aliases', { pattern: 'x'.repeat(41) }, `Deleted alias "${'x'.repeat(39)}…".`],
  ])('%s', (_name, kind, fields, text) => {
    expect(deletedText(kind === 'aliases' ? 'alias' : kind.slice(0, -1), item(kind, fields))).toBe(text);
  });
});
