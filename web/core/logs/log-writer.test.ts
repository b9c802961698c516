import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeClock } from '../../../tests/fixtures/connection-fakes';
import { LOG_FLUSH_MS, LogWriter, type LogSettings } from './log-writer';
import type { LoggedLine } from './log-writer-api';

interface Append {
  file: string;
  text: string;
  settle(error?: string): void;
}

/** A writer over a fake host whose appends the test settles, or that answer at once. */
function setup(options: { web?: boolean; hold?: boolean; at?: Date } = {}) {
  const clock = new FakeClock((options.at ?? new Date(2026, 0, 31, 12, 0)).getTime());
  const settings: LogSettings = { logging: true, htmlLogs: false };
  const appends: Append[] = [];
  const notices: string[] = [];
  let name = 'Dark/Realm: 2 Bob';
  const append = (file: string, text: string) =>
    new Promise<unknown>((done, fail) => {
      const settle = (error?: string) => (error === undefined ? done(null) : fail(error));
      appends.push({ file, text, settle });
      if (!options.hold) settle();
    });
  const writer = new LogWriter({
    name: () => name,
    settings: () => settings,
    append: options.web ? null : append,
    clock,
    themeValue: (variable) => (variable === '--bg' ? '#101010' : '#eeeeee'),
    failed: (text) => notices.push(text),
  });
  return {
    clock,
    settings,
    appends,
    notices,
    writer,
    rename: (next: string) => (name = next),
    files: () => appends.map((a) => a.file),
  };
}

function line(text: string, markup = `<div class="line"><span class="nf1">${text}</span></div>`): LoggedLine {
  return { text, markup: () => markup };
}

afterEach(() => vi.restoreAllMocks());

describe('LogWriter', () => {
  it('gathers the lines of a batch into one append per file', async () => {
    const { clock, settings, writer, appends } = setup();
    settings.htmlLogs = true;
    for (let i = 0; i < 10; i++) {
      writer.add(line(`line ${i}`));
      clock.advance(10);
    }
    expect(clock.delays).toEqual([LOG_FLUSH_MS]);
    expect(appends).toHaveLength(0);
    clock.advance(LOG_FLUSH_MS - 100);
    await writer.flush();
    expect(appends.map((a) => a.file)).toEqual(['Dark_Realm_ 2 Bob 2026-01-31.txt', 'Dark_Realm_ 2 Bob 2026-01-31.html']);
    expect(appends[0].text).toBe(Array.from({ length: 10 }, (_, i) => `line ${i}\r\n`).join(''));
    const html = appends[1].text;
    expect(html.startsWith('<!doctype html><meta charset="utf-8"><style>:root{--ansi-0:#eeeeee;')).toBe(true);
    expect(html).toContain('--bg:#101010');
    expect(
      html.endsWith(
        '</style>\n' + Array.from({ length: 10 }, (_, i) => `<div class="line"><span class="nf1">line ${i}</span></div>\n`).join(''),
      ),
    ).toBe(true);
  });

  it('writes nothing in the web client or while logging is off, and reads the settings at every line', async () => {
    const web = setup({ web: true });
    web.writer.add(line('seen'));
    expect(web.clock.waiting).toBe(0);
    await web.writer.flush();
    expect(web.appends).toHaveLength(0);

    const { settings, writer, appends, files } = setup();
    settings.logging = false;
    writer.add(line('not logged'));
    await writer.flush();
    expect(appends).toHaveLength(0);
    settings.logging = true;
    const markup = vi.fn(() => '<div class="line">first</div>');
    writer.add({ text: 'first', markup });
    expect(markup).not.toHaveBeenCalled();
    settings.htmlLogs = true;
    writer.add(line('second'));
    await writer.flush();
    expect(files()).toEqual(['Dark_Realm_ 2 Bob 2026-01-31.txt', 'Dark_Realm_ 2 Bob 2026-01-31.html']);
    expect(appends[0].text).toBe('first\r\nsecond\r\n');
    expect(appends[1].text).toMatch(/^<!doctype html>.*<\/style>\n<div class="line"><span class="nf1">second<\/span><\/div>\n$/s);
  });

  it('writes the head once per file in its life, again on a new day and in a new writer', async () => {
    const { clock, settings, writer, appends } = setup({ at: new Date(2026, 0, 31, 23, 59, 59, 700) });
    settings.htmlLogs = true;
    const heads = () => appends.filter((a) => a.file.endsWith('.html')).map((a) => [a.file, a.text.startsWith('<!doctype html>')]);
    writer.add(line('one'));
    await writer.flush();
    writer.add(line('two'));
    clock.advance(LOG_FLUSH_MS);
    await writer.flush();
    writer.add(line('three'));
    await writer.flush();
    expect(heads()).toEqual([
      ['Dark_Realm_ 2 Bob 2026-01-31.html', true],
      ['Dark_Realm_ 2 Bob 2026-02-01.html', true],
      ['Dark_Realm_ 2 Bob 2026-02-01.html', false],
    ]);

    const again = setup({ at: new Date(2026, 1, 1, 8) });
    again.settings.htmlLogs = true;
    again.writer.add(line('reloaded'));
    await again.writer.flush();
    expect(again.appends[1].text.startsWith('<!doctype html>')).toBe(true);
  });

  it('takes the log name at each flush', async () => {
    const { writer, rename, files } = setup();
    rename('Dovetide');
    writer.add(line('before'));
    await writer.flush();
    rename('Dovetide Ayla');
    writer.add(line('after'));
    await writer.flush();
    expect(files()).toEqual(['Dovetide 2026-01-31.txt', 'Dovetide Ayla 2026-01-31.txt']);
  });

  it('starts each append only after the previous one has answered', async () => {
    const { clock, writer, appends } = setup({ hold: true });
    writer.add(line('one'));
    clock.advance(LOG_FLUSH_MS);
    writer.add(line('two'));
    const second = writer.flush();
    await Promise.resolve();
    expect(appends.map((a) => a.text)).toEqual(['one\r\n']);
    let settled = false;
    void second.then(() => (settled = true));
    appends[0].settle();
    await vi.waitFor(() => expect(appends).toHaveLength(2));
    expect(appends[1].text).toBe('two\r\n');
    expect(settled).toBe(false);
    appends[1].settle();
    await second;
  });

  it('tells the tab once when an append fails and keeps trying later batches', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { writer, appends, notices } = setup({ hold: true });
    writer.add(line('lost'));
    const first = writer.flush();
    await vi.waitFor(() => expect(appends).toHaveLength(1));
    appends[0].settle('not a valid log file name: x');
    await first;
    writer.add(line('also lost'));
    const second = writer.flush();
    await vi.waitFor(() => expect(appends).toHaveLength(2));
    appends[1].settle('No space left on device (os error 28)');
    await second;
    writer.add(line('kept'));
    const third = writer.flush();
    await vi.waitFor(() => expect(appends).toHaveLength(3));
    appends[2].settle();
    await third;
    expect(notices).toEqual(["Couldn't write the log: not a valid log file name: x"]);
    expect(logged).toHaveBeenCalledTimes(2);
    expect(logged.mock.calls[1]).toEqual(["Couldn't write the log", 'No space left on device (os error 28)']);
  });

  it('flushes at once when asked, leaving no timer behind', async () => {
    const { clock, writer, appends } = setup();
    writer.add(line('dropped connection'));
    await writer.flush();
    expect(clock.waiting).toBe(0);
    expect(appends).toHaveLength(1);
    clock.advance(LOG_FLUSH_MS * 2);
    await writer.flush();
    expect(appends).toHaveLength(1);
  });
});
