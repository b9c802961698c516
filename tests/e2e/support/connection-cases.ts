// The MUD connection against the test game, written once for every way a probe can reach it: in
// Node over a WebSocket, and in the desktop app over the host's TCP.
import { expect, it, onTestFinished } from 'vitest';
import { FLOOD_NOTICE } from '../../../web/core/connection/mud-connection';
import type { GmcpMessage } from '../../../web/core/connection/connection-types';
import type { StyledRun } from '../../../web/core/text/styles';
import type { ClientRecord } from '../../fixtures/client-reader';
import { closedPort, GameServer, type GameScript } from '../../fixtures/game-server';
import { GAME_PROMPT, OPENING } from '../../fixtures/scenarios';
import { negotiation, type Step } from '../../fixtures/script';
import type { ProbeMethod } from './mud-probe';

export interface GameAddress {
  host: string;
  port: number;
  url: string;
}

/** One way of running a MudProbe: `start` makes and connects one, `call` runs one of its operations. */
export interface ProbeDriver {
  start(address: GameAddress): Promise<void>;
  call<T>(method: ProbeMethod, ...args: unknown[]): Promise<T>;
}

const WAIT = 15_000;
/** Three times the flood limit within a second, so a game slowed by a busy machine still floods. */
const FLOOD: Step[] = [{ flood: 12 * 1024 * 1024 }];

async function until<T>(what: string, read: () => Promise<T>, ok: (value: T) => boolean, ms = WAIT): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (ok(value)) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(value).slice(0, 2000)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/** A record without its arrival time. */
function bare(record: ClientRecord): Record<string, unknown> {
  const { at: _, ...rest } = record;
  return rest;
}

const neg = (verb: string, option: number) => ({ kind: 'negotiation', verb, option });
const [ECHO, TTYPE, EOR, NAWS, CHARSET, MCCP2, GMCP] = [1, 24, 25, 31, 42, 86, 201];
const SUPPORTS = ['Char 1', 'Char.Items 1', 'Char.Skills 1', 'Room 1', 'Comm.Channel 1', 'Client.Media 1', 'Dovetide.Screen 2'];

export function connectionCases(driver: () => ProbeDriver): void {
  async function play(script: GameScript) {
    const game = await GameServer.start({ script });
    onTestFinished(() => game.close());
    const probe = driver();
    await probe.start({ host: game.host, port: game.ports.tcp, url: game.url('ws') });
    const events = () => probe.call<string[]>('events');
    const text = () => probe.call<string>('text');
    const waitEvent = (line: string) => until(line, events, (seen) => seen.includes(line));
    const waitText = (part: string) => until(`the text ${JSON.stringify(part)}`, text, (seen) => seen.includes(part));
    return { game, probe, events, text, waitEvent, waitText, first: () => game.connection(1) };
  }

  it('negotiates as the game asks, refusing what it does not know without a word', async () => {
    const { probe, events, first } = await play('unknown-options');
    const game = await first();
    await game.next({ kind: 'negotiation', verb: 'DONT', option: TTYPE });
    expect(game.records.map(bare)).toEqual([
      neg('DO', GMCP),
      {
        kind: 'gmcp',
        package: 'Core.Hello',
        data: '{"client":"Quillmere","version":"1.2.3"}',
        value: { client: 'Quillmere', version: '1.2.3' },
      },
      { kind: 'gmcp', package: 'Core.Supports.Set', data: JSON.stringify(SUPPORTS), value: SUPPORTS },
      neg('DO', MCCP2),
      neg('DO', EOR),
      neg('WILL', TTYPE),
      neg('WILL', NAWS),
      { kind: 'naws', cols: 80, rows: 24 },
      neg('WILL', CHARSET),
      { kind: 'charset', accepted: true, name: 'UTF-8' },
      { kind: 'ttype', name: 'QUILLMERE' },
      { kind: 'ttype', name: 'XTERM-256COLOR' },
      { kind: 'ttype', name: 'MTTS 269' },
      neg('DONT', 69),
      neg('DONT', 70),
      neg('WONT', 91),
      neg('DONT', 200),
      neg('WONT', ECHO),
      neg('DONT', TTYPE),
    ]);
    await probe.call('setSize', 120, 40);
    await game.next({ kind: 'naws', cols: 120, rows: 40 });
    expect((await events()).filter((line) => line.startsWith('system ') || line.startsWith('status '))).toEqual([
      'status connecting',
      'system Connecting to Test…',
      'status connected',
      'system Connected to Test.',
    ]);
  });

  it('logs in: the password sent while the game echoes, coloured text, commands answered', async () => {
    const { probe, waitEvent, waitText, first, text } = await play('login');
    await waitText('By what name are you known? ');
    await waitEvent('prompt');
    expect(await probe.call('sendLine', 'Ann', true)).toBe(true);
    const game = await first();
    await game.next({ kind: 'line', text: 'Ann' });
    await waitEvent('echo true');
    await probe.call('sendLine', 'secret words', true, true);
    await game.next({ kind: 'line', text: 'secret words' });
    await waitEvent('echo false');
    await waitText('<100hp 80mv> ');
    expect(await text()).toContain('Café naïve — «\u2009世界\u2009» 🐉\n');
    const runs = await probe.call<StyledRun[]>('runs');
    const style = (part: string) => runs.find((run) => run.text.startsWith(part))?.style;
    expect(style('The Quillmere Test Game')).toMatchObject({ bold: true, fg: { kind: 'palette', index: 3 } });
    expect(style('orange')).toMatchObject({ fg: { kind: 'palette', index: 208 } });
    expect(style('on navy')).toMatchObject({ fg: { kind: 'palette', index: 208 }, bg: { kind: 'palette', index: 17 } });
    expect(style('true colour')).toMatchObject({ fg: { kind: 'rgb', value: 0x78c850 } });
    await probe.call('sendLine', 'say hi');
    await waitText('You said: say hi');
  });

  it('speaks UTF-8 both ways with a TinyMUX-like game that offers CHARSET', async () => {
    const { probe, waitText, first } = await play('tinymux');
    await waitText('h\u00e9llo \u2013 \u201cquotes\u201d\n> ');
    const game = await first();
    expect(game.records.map(bare).slice(0, 3)).toEqual([
      neg('DO', CHARSET),
      neg('WILL', CHARSET),
      { kind: 'charset', accepted: true, name: 'UTF-8' },
    ]);
    await probe.call('sendLine', 'say h\u00e9llo \u2013 \u201cquotes\u201d');
    await game.next({ kind: 'line', text: 'say h\u00e9llo \u2013 \u201cquotes\u201d' });
    await waitText('You said: say h\u00e9llo \u2013 \u201cquotes\u201d\n');
  });

  it('reads MCCP2 on, off and on again, with text, GMCP and prompts inside', async () => {
    const { events, waitText, probe, text } = await play('mccp');
    await waitText('Compressed again.');
    const seen = await events();
    expect(seen.filter((line) => line.includes('MCCP2 compression'))).toEqual([
      'debug ← MCCP2 compression started',
      'debug ← MCCP2 compression ended',
      'debug ← MCCP2 compression started',
    ]);
    const mccp = seen.filter((line) => line.startsWith('protocols ')).map((line) => line.endsWith('mccp=true'));
    expect(mccp.filter((on, i) => i === 0 || on !== mccp[i - 1])).toEqual([false, true, false, true]);
    const all = await text();
    for (const part of [
      'Compression is on.\n',
      'Snow falls on the café.\n> ',
      'The last compressed line.\n',
      'Plain text after the stream.\n',
    ]) {
      expect(all).toContain(part);
    }
    expect(await probe.call<GmcpMessage[]>('messages')).toEqual([{ package: 'Char.Vitals', value: { hp: 100, mv: 80 } }]);
    expect(seen.filter((line) => line === 'prompt').length).toBeGreaterThanOrEqual(3);
  });

  it('speaks GMCP both ways', async () => {
    const { probe, waitText, first } = await play('gmcp');
    await waitText('Ready.');
    expect(await probe.call<GmcpMessage[]>('messages')).toEqual([
      { package: 'Char.Vitals', value: { hp: 100 } },
      { package: 'Room.Info', value: { num: 1, name: 'Hall' } },
      { package: 'Core.Ping', value: null },
    ]);
    await probe.call('sendGmcp', 'Char.Login', { name: 'Ann' });
    const game = await first();
    expect(await game.next({ kind: 'gmcp', package: 'Char.Login' })).toMatchObject({ value: { name: 'Ann' } });
  });

  it('marks prompts ended by GA and EOR, and none without a mark', async () => {
    const { events, waitText, text } = await play('prompts');
    await waitText('HP 12> ');
    expect(await text()).toBe('HP 10> HP 11> HP 12> ');
    expect((await events()).filter((line) => line === 'prompt')).toHaveLength(2);
  });

  it('paces a burst of commands to the game prompt by prompt', async () => {
    const { probe, waitText, first } = await play([
      { send: [negotiation('WILL', EOR), GAME_PROMPT] },
      { respond: 'echo', prompt: GAME_PROMPT },
    ]);
    await waitText('<100hp 80mv> ');
    const lines = Array.from({ length: 7 }, (_, i) => `say ${i + 1} `.padEnd(98, '.'));
    for (const line of lines) await probe.call('sendLine', line);
    await waitText('You said: say 7');
    const game = await first();
    const sent = game.records.filter((record) => record.kind === 'line');
    expect(sent.map((record) => record.kind === 'line' && record.text)).toEqual(lines);
    // Four lines of 100 bytes fill the game's buffer at once; each later one waits until the game's
    // prompt after an earlier one has come back, however slow the machine.
    const lineAt = game.records.flatMap((record, i) => (record.kind === 'line' ? [i] : []));
    for (let i = 4; i < 7; i += 1) expect(lineAt[i]).toBeGreaterThanOrEqual(game.answered[i - 4]);
  });

  it.each([
    { name: 'flood', script: FLOOD },
    { name: 'compressed flood', script: [{ send: OPENING }, { compress: 'start' }, ...FLOOD] as const },
  ])('disconnects from a $name with its notice', async ({ script }) => {
    const { waitEvent, events, first } = await play(script);
    await waitEvent('system Disconnected.');
    const seen = await events();
    expect(seen.slice(seen.indexOf(`system ${FLOOD_NOTICE}`))).toEqual([
      `system ${FLOOD_NOTICE}`,
      'pending 0',
      'protocols gmcp=false mccp=false',
      'status disconnected',
      'system Disconnected.',
    ]);
    const game = await first();
    await game.waitClosed();
    expect(game.closedBy).toBe('client');
  });

  it('stays connected to a game sending 3 MiB/s for 8 s, under the limit every second', async () => {
    const { probe, events, first } = await play([{ flood: 24 * 1024 * 1024, within: 8000 }, { send: 'The flood is over.\r\n' }]);
    const end = () => probe.call<{ length: number; end: string }>('textEnd', 40);
    const seen = await until('the end of the flood', end, ({ end }) => end.includes('The flood is over.'), 90_000);
    expect(await events()).not.toContain(`system ${FLOOD_NOTICE}`);
    expect(seen.length).toBeGreaterThan(20 * 1024 * 1024);
    expect((await first()).closedAt).toBeNull();
  });

  it.each([
    { script: 'mccp-corrupt', error: 'invalid block type' },
    { script: 'mccp-bad-header', error: 'incorrect header check' },
    { script: 'mccp-bomb', error: 'it expanded to far more text than a MUD sends' },
  ] as const)('disconnects when the compressed stream breaks: $script', async ({ script, error }) => {
    const { waitEvent, events } = await play(script);
    await waitEvent('system Disconnected.');
    expect((await events()).filter((line) => line.startsWith('system ')).slice(-2)).toEqual([
      `system Compressed data was corrupt (${error}), so Quillmere disconnected.`,
      'system Disconnected.',
    ]);
  });

  it('ends plainly when the game hangs up, and leaves the game when told to', async () => {
    const closing = await play('close');
    await closing.waitEvent('system Disconnected.');

    const { probe, waitEvent, first } = await play('silent');
    await waitEvent('system Connected to Test.');
    await probe.call('disconnect');
    const game = await first();
    await game.waitClosed();
    expect(game.closedBy).toBe('client');
    expect((await probe.call<string[]>('events')).slice(-1)).toEqual(['system Disconnected.']);
  });

  it('reports a game it cannot reach with a reason, never as connected', async () => {
    const host = '127.0.0.2';
    const port = await closedPort(host);
    const probe = driver();
    await probe.start({ host, port, url: `ws://${host}:${port}/ws` });
    const seen = await until(
      'the end',
      () => probe.call<string[]>('events'),
      (lines) => lines.includes('status disconnected'),
    );
    // The reason is a failure, so it comes as an error line, not as progress.
    expect(seen.filter((line) => line.startsWith('system ') || line.startsWith('error '))).toEqual([
      'system Connecting to Test…',
      expect.stringMatching(/^error Disconnected: \S.*\.$/),
    ]);
  });
}
