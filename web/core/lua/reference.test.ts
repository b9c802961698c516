import { describe, expect, it } from 'vitest';
import { LIMITS_TEXT, LuaReference } from './reference';

describe('the Lua reference', () => {
  it('has its seven sections with their entries in order', () => {
    expect(LuaReference.map((section) => [section.title, section.entries.map((entry) => entry.name)])).toEqual([
      ['Sending and printing', ['send(text)', 'expandAlias(text)', 'echo(text)', 'print(...)', 'cecho(text)', 'display(value)']],
      ['In an alias or action', ['matches', 'line', 'deleteLine()', 'selectString(text, n)', 'fg(colour) / bg(colour)', 'replace(text)']],
      [
        'Timers and events',
        [
          'tempTimer(seconds, fn)',
          'killTimer(id)',
          'registerAnonymousEventHandler(event, fn)',
          'killAnonymousEventHandler(id)',
          'raiseEvent(name, ...)',
        ],
      ],
      [
        'Events you can listen for',
        ['sysConnectionEvent', 'sysDisconnectionEvent', 'qmLoginEvent', 'qmPromptEvent', 'gmcp.Char.Vitals (and so on)'],
      ],
      [
        'Sound',
        [
          'playSoundFile{name=, volume=, loops=, key=, tag=}',
          'playMusicFile{name=, volume=, loops=, fadein=, fadeout=}',
          'stopSounds{key=, tag=} / stopMusic{fadeout=}',
          'Where sounds come from',
        ],
      ],
      ['Data', ['gmcp', 'sendGMCP(text)', 'vars', 'storage', 'mudStorage', 'globalStorage', 'enableFolder(name) / disableFolder(name)']],
      ['Standard Lua', ['string, table, math, utf8, coroutine', 'os.time, os.date, os.clock', 'Limits']],
    ]);
  });

  it('says qmLoginEvent comes for every finished login, not only auto-login', () => {
    const entry = LuaReference.flatMap((section) => section.entries).find((found) => found.name === 'qmLoginEvent')!;
    expect(entry.text).not.toMatch(/^Auto-login has sent/);
    for (const way of ['typing', 'GMCP', 'quiet', 'no prompts']) expect(entry.text).toContain(way);
  });

  it('states the limits as the tab enforces them', () => {
    expect(LuaReference.at(-1)!.entries.at(-1)!.text).toBe(LIMITS_TEXT);
    expect(LIMITS_TEXT).toBe(
      "Any one run is stopped after 0.2 seconds. A script sends at most 200 commands at a time; timers, actions and events at most 30 every 2 seconds, and only once you're logged in.",
    );
  });
});
