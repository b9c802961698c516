import { describe, expect, it } from 'vitest';
import { HOST_LOG_NAME_LIMIT, logDate, logFileNames, safeLogName, SAFE_LOG_NAME_LIMIT } from './log-names';

// The host's own rule for a name it will write (the names a writer makes must all pass it).
const HOST_RULE = /^[A-Za-z0-9 ._-]{1,200}$/;
function hostAccepts(name: string): boolean {
  return HOST_RULE.test(name) && !name.includes('..') && (name.endsWith('.txt') || name.endsWith('.html'));
}

describe('safeLogName', () => {
  it.each([
    ['Dark/Realm: 2 Bob', 'Dark_Realm_ 2 Bob'],
    ['   ', 'session'],
    ['', 'session'],
    ['a...b', 'a.b'],
    ['..', '.'],
    ['  Dovetide  ', 'Dovetide'],
    ['Zoë the 🐉', 'Zo_ the _'],
    ['tab\there', 'tab_here'],
    ['../../etc/passwd', '._._etc_passwd'],
    ['C:\\Games', 'C__Games'],
  ])('%j becomes %j', (name, safe) => {
    expect(safeLogName(name)).toBe(safe);
  });

  it('cuts a long name so the whole file name fits the host', () => {
    const cut = safeLogName('M'.repeat(150) + ' ' + 'C'.repeat(150));
    expect(cut).toBe('M'.repeat(150) + ' ' + 'C'.repeat(SAFE_LOG_NAME_LIMIT - 151));
    expect(safeLogName('x'.repeat(SAFE_LOG_NAME_LIMIT - 1) + ' tail')).toBe('x'.repeat(SAFE_LOG_NAME_LIMIT - 1));
    const { text, html } = logFileNames('€'.repeat(400), new Date(2026, 11, 31));
    expect(new TextEncoder().encode(html).length).toBe(HOST_LOG_NAME_LIMIT);
    expect([hostAccepts(text), hostAccepts(html)]).toEqual([true, true]);
  });

  it('always gives names the host accepts', () => {
    const at = new Date(2026, 0, 31);
    for (const name of ['', '.', '...', ' . ', '.txt', 'a..', '..b', 'x'.repeat(500), '.'.repeat(300), 'ß'.repeat(190) + ' Bob']) {
      const { text, html } = logFileNames(name, at);
      expect([name, hostAccepts(text), hostAccepts(html)]).toEqual([name, true, true]);
    }
  });
});

describe('logDate', () => {
  it.each([
    [new Date(2026, 0, 31, 23, 59, 59), '2026-01-31'],
    [new Date(2026, 1, 1, 0, 0, 0), '2026-02-01'],
    [new Date(2024, 11, 5), '2024-12-05'],
  ])('%s is %s', (at, text) => {
    expect(logDate(at)).toBe(text);
  });

  it('names the files after the MUD, the character and the day', () => {
    expect(logFileNames('Dark/Realm: 2 Bob', new Date(2026, 0, 31, 12))).toEqual({
      text: 'Dark_Realm_ 2 Bob 2026-01-31.txt',
      html: 'Dark_Realm_ 2 Bob 2026-01-31.html',
    });
  });
});
