import { describe, expect, it } from 'vitest';
import { fakeConnection, openConnection, type FakeTransport } from '../../../tests/fixtures/connection-fakes';
import { bytes } from '../../../tests/fixtures/telnet-transcript';
import { GA, IAC } from '../telnet/telnet-codes';
import { QUEUE_FULL } from './mud-connection';

/** Each block sent, as [ms since `from`, the line without CR LF]. */
function sentLines(link: FakeTransport, from: number): [number, string][] {
  return link.sent.map(({ at, bytes: line }) => [at - from, new TextDecoder().decode(line.subarray(0, -2))]);
}

/** A line of `size` bytes on the wire, CR LF included, named by its first characters. */
const line = (name: string, size: number) => name.padEnd(size - 2, '.');

describe('pacing', () => {
  it('sends a burst within 480 bytes at once, then one line per 250 ms', () => {
    const { conn, clock, link, listener } = openConnection();
    const start = clock.time;
    const names = Array.from({ length: 12 }, (_, i) => `L${i + 1}`);
    for (const name of names) conn.sendLine(line(name, 48));
    clock.advance(2000);
    expect(sentLines(link(), start).map(([at, text]) => [at, text.slice(0, 3).replace('.', '')])).toEqual([
      ...names.slice(0, 10).map((name) => [0, name]),
      [250, 'L11'],
      [500, 'L12'],
    ]);
    expect(listener.of('pending').slice(-1)).toEqual(['pending 0']);
    expect(clock.waiting).toBe(0);
  });

  it('keeps at most 480 bytes in flight, a line counting as read every 250 ms', () => {
    const { conn, clock, link } = openConnection();
    const start = clock.time;
    for (let i = 1; i <= 7; i += 1) conn.sendLine(line(`L${i}`, 100));
    clock.advance(2000);
    expect(sentLines(link(), start).map(([at]) => at)).toEqual([0, 0, 0, 0, 250, 500, 750]);
  });

  it('after the first prompt mark counts lines read only at marks, polling every 20 ms, and falls back after 6 s', () => {
    const { conn, clock, link } = openConnection();
    const start = clock.time;
    link().receive(bytes('> ', IAC, GA));
    for (let i = 1; i <= 8; i += 1) conn.sendLine(line(`L${i}`, 100));
    clock.advance(1000);
    expect(sentLines(link(), start).map(([at]) => at)).toEqual([0, 0, 0, 0]);
    expect(new Set(clock.delays.slice(1))).toEqual(new Set([20]));

    link().receive(bytes('> ', IAC, GA));
    clock.advance(100);
    link().receive(bytes('> ', IAC, GA));
    clock.advance(2000);
    // The first mark reads a line at once; the second is banked and used 250 ms after that read.
    expect(sentLines(link(), start).map(([at]) => at)).toEqual([0, 0, 0, 0, 1000, 1240]);

    clock.advance(5000);
    const fallback = sentLines(link(), start)
      .map(([at]) => at)
      .slice(6);
    expect(fallback[0]).toBeGreaterThan(1100 + 6000);
    expect(fallback[0]).toBeLessThanOrEqual(1100 + 6000 + 20);
    // The read is dated to the held-back tick 20 ms before, so the next one comes 230 ms after it.
    expect(fallback[1] - fallback[0]).toBe(230);
  });

  it('sends an urgent line ahead of waiting automated ones', () => {
    const { conn, clock, link } = openConnection();
    const start = clock.time;
    for (let i = 1; i <= 6; i += 1) conn.sendLine(line(`auto${i}`, 100));
    clock.advance(100);
    conn.sendLine(line('typed', 100), true);
    clock.advance(1000);
    expect(sentLines(link(), start).map(([at, text]) => [at, text.replace(/\.+$/, '')])).toEqual([
      [0, 'auto1'],
      [0, 'auto2'],
      [0, 'auto3'],
      [0, 'auto4'],
      [250, 'typed'],
      [500, 'auto5'],
      [750, 'auto6'],
    ]);
  });

  it('throws waiting lines away on clearPending and at the end of the link', () => {
    const { conn, clock, link, listener } = openConnection();
    for (let i = 1; i <= 6; i += 1) conn.sendLine(line(`L${i}`, 100));
    listener.clear();
    conn.clearPending();
    expect(listener.lines).toEqual(['pending 0']);
    expect(conn.pending).toBe(0);
    clock.advance(2000);
    expect(link().sent).toHaveLength(4);

    for (let i = 1; i <= 6; i += 1) conn.sendLine(line(`M${i}`, 100));
    const first = link();
    first.end();
    conn.connect();
    link().open();
    clock.advance(2000);
    expect(link().sent).toEqual([]);
    expect(first.sent.length).toBeLessThan(10);
    expect(clock.waiting).toBe(0);
  });

  it('queues only while connected', () => {
    const { conn, link } = fakeConnection();
    expect(conn.sendLine('early')).toBe(false);
    conn.connect();
    expect(conn.sendLine('early')).toBe(false);
    link().open();
    expect(conn.sendLine('now')).toBe(true);
    link().end();
    expect(conn.sendLine('late')).toBe(false);
  });
});

describe('the waiting cap', () => {
  it('takes lines up to 16,384 bytes, then drops with a notice at most every 10 s', () => {
    const { conn, clock, link, listener } = openConnection();
    conn.sendLine(line('in flight', 480));
    for (let i = 0; i < 16; i += 1) expect(conn.sendLine(line('wait', 1002))).toBe(true);
    expect(conn.sendLine(line('wait', 348))).toBe(true);
    expect(conn.sendLine('ab')).toBe(true);
    expect(conn.pending).toBe(18);

    expect(conn.sendLine('x', false, true)).toBe(false);
    expect(conn.sendLine('x')).toBe(false);
    clock.time += 10_001;
    expect(conn.sendLine('x')).toBe(false);
    expect(listener.of('system')).toEqual([`system ${QUEUE_FULL}`, `system ${QUEUE_FULL}`]);
    expect(link().sent).toHaveLength(1);
  });
});

describe('line cleaning, cutting and folding', () => {
  it.each([
    { name: 'line breaks become one space', text: 'look\r\n\r\nnorth', options: {}, sent: 'look north', notices: [] },
    { name: 'an escape is removed and the rest stays', text: 'say \x1b[1mhi\tyou', options: {}, sent: 'say [1mhi\tyou', notices: [] },
    {
      name: 'a line over the limit is cut with a notice',
      text: 'a'.repeat(300),
      options: { maxLine: 254 },
      sent: 'a'.repeat(254),
      notices: ['That line was over 254 characters, the most Test takes, so it was cut short.'],
    },
    {
      name: 'a limit of 5 means 16',
      text: 'b'.repeat(20),
      options: { maxLine: 5 },
      sent: 'b'.repeat(16),
      notices: ['That line was over 16 characters, the most Test takes, so it was cut short.'],
    },
    {
      name: 'the cut falls before a character at the limit',
      text: `${'a'.repeat(253)}日本`,
      options: { maxLine: 254 },
      sent: 'a'.repeat(253),
      notices: ['That line was over 254 characters, the most Test takes, so it was cut short.'],
    },
    {
      name: 'folding to ASCII, with its notice',
      text: 'café \u201c½\u201d 日本',
      options: { ascii: true },
      sent: 'cafe "1/2" ',
      notices: ["Test only reads plain English letters, so some characters weren't sent."],
    },
    { name: 'no folding unless the profile asks', text: 'café 日本', options: {}, sent: 'café 日本', notices: [] },
  ])('$name', ({ text, options, sent, notices }) => {
    const { conn, link, listener } = openConnection(options);
    expect(conn.sendLine(text)).toBe(true);
    expect(sentLines(link(), 0).map(([, t]) => t)).toEqual([sent]);
    expect(listener.of('system')).toEqual(notices.map((notice) => `system ${notice}`));
  });

  it('neither folds nor announces a quiet line', () => {
    const { conn, link, listener } = openConnection({ ascii: true, maxLine: 16 });
    conn.sendLine('pässwörd-日本-long-enough', false, true);
    expect(sentLines(link(), 0).map(([, t]) => t)).toEqual(['pässwörd-日']);
    expect(listener.of('system')).toEqual([]);
  });

  it('gives the folding notice once per connection attempt', () => {
    const { conn, link, listener } = openConnection({ ascii: true });
    conn.sendLine('日本');
    conn.sendLine('日本');
    link().end();
    conn.connect();
    link().open();
    conn.sendLine('日本');
    const notice = "system Test only reads plain English letters, so some characters weren't sent.";
    expect(listener.of('system').filter((l) => l === notice)).toHaveLength(2);
  });
});
