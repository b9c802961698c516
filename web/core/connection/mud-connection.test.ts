import { constants, deflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { fakeConnection, openConnection } from '../../../tests/fixtures/connection-fakes';
import { bytes } from '../../../tests/fixtures/telnet-transcript';
import { DO, GA, IAC, SB, SE, WILL, WONT } from '../telnet/telnet-codes';
import type { JsonValue } from './connection-types';
import { FLOOD_LIMIT, FLOOD_NOTICE, GMCP_TOO_LONG } from './mud-connection';

const [ECHO, TTYPE, NAWS, MCCP2, GMCP] = [1, 24, 31, 86, 201];

/** A complete zlib stream, or one left open after a sync flush. */
const deflate = (data: string | Uint8Array, open = false) =>
  new Uint8Array(deflateSync(data, open ? { finishFlush: constants.Z_SYNC_FLUSH } : {}));
const marker = bytes(IAC, SB, MCCP2, IAC, SE);
const gmcpFrame = (message: string) => bytes(IAC, SB, GMCP, message, IAC, SE);
const filled = (n: number) => new Uint8Array(n).fill(0x61);

/** The GMCP messages in the bytes a client sent. */
function gmcpSent(sent: Uint8Array): string[] {
  const messages: string[] = [];
  for (let i = 0; i + 2 < sent.length; i += 1) {
    if (sent[i] !== IAC || sent[i + 1] !== SB || sent[i + 2] !== GMCP) continue;
    const end = sent.indexOf(SE, i);
    messages.push(new TextDecoder().decode(sent.subarray(i + 3, end - 1)));
    i = end;
  }
  return messages;
}

describe('status and system lines', () => {
  it('connects, opens and ends in the order a tab relies on', () => {
    const { conn, link, listener } = fakeConnection();
    conn.connect();
    expect(listener.lines).toEqual(['pending 0', 'status connecting', 'system Connecting to Test…']);
    link().open();
    expect(conn.status).toBe('connected');
    listener.clear();
    link().receive(bytes(IAC, WILL, ECHO, 'Password: ', 0xe6));
    link().end();
    expect(listener.of('output', 'pending', 'protocols', 'echo', 'status', 'system')).toEqual([
      'echo true',
      'output Password: ',
      'pending 0',
      'output \ufffd',
      'protocols gmcp=false mccp=false',
      'echo false',
      'status disconnected',
      'system Disconnected.',
    ]);
    expect(conn.serverEchoes).toBe(false);
  });

  it('reports a failure before opening with its reason and never says connected', () => {
    const { conn, link, listener } = fakeConnection();
    conn.connect();
    link().end('could not reach the server');
    expect(listener.of('status', 'system', 'error')).toEqual([
      'status connecting',
      'system Connecting to Test…',
      'status disconnected',
      'error Disconnected: could not reach the server.',
    ]);
  });

  it('connects only from disconnected', () => {
    const { conn, transports, link } = fakeConnection();
    conn.connect();
    conn.connect();
    link().open();
    conn.connect();
    expect(transports).toHaveLength(1);
  });

  it('disconnects once, then connects afresh; the old transport is never heard again', () => {
    const { conn, transports, link, listener } = fakeConnection();
    conn.connect();
    link().open();
    conn.disconnect();
    conn.disconnect();
    expect(transports[0].closed).toBe(true);
    expect(listener.of('system').slice(-1)).toEqual(['system Disconnected.']);
    expect(listener.of('status')).toEqual(['status connecting', 'status connected', 'status disconnected']);

    conn.connect();
    listener.clear();
    const [old] = transports;
    old.open();
    old.receive(bytes('stale text', IAC, WILL, ECHO));
    old.end('gone');
    expect(listener.lines).toEqual([]);
    expect(conn.status).toBe('connecting');
    link().open();
    link().receive(bytes('fresh'));
    expect(listener.text()).toBe('fresh');
  });

  it('drops a negotiation reply that comes when no transport exists', () => {
    const { conn, link } = openConnection();
    const transport = link();
    conn.disconnect();
    transport.receive(bytes(IAC, WILL, GMCP));
    expect(transport.sent).toEqual([]);
  });
});

describe('a link that ends inside a callback', () => {
  it('lets nothing of the rest of the read through', () => {
    const { conn, link, listener } = openConnection();
    listener.onEvent = (line) => {
      if (line.startsWith('gmcp ')) conn.disconnect();
    };
    link().receive(bytes(IAC, WILL, GMCP));
    listener.clear();
    const transport = link();
    const before = transport.sent.length;
    transport.receive(bytes(gmcpFrame('Core.Goodbye'), 'after', IAC, WILL, ECHO, IAC, DO, NAWS));
    expect(listener.of('output', 'echo')).toEqual([]);
    expect(transport.sent.length).toBe(before);
  });

  it('leaves a connection made again inside it with a clean telnet machine', () => {
    const { conn, transports, link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP));
    listener.onEvent = (line) => {
      if (line.startsWith('gmcp ')) {
        listener.onEvent = null;
        conn.disconnect();
        conn.connect();
        link().open();
      }
    };
    // The rest of the read would leave a machine in mid-subnegotiation and answer DO NAWS.
    transports[0].receive(bytes(gmcpFrame('Core.Goodbye'), IAC, DO, NAWS, IAC, SB, TTYPE, 'unfinished'));
    expect(transports).toHaveLength(2);
    expect(transports[1].sent).toEqual([]);
    transports[1].receive(bytes('hello'));
    expect(listener.text()).toBe('hello');
  });
});

describe('flood guard', () => {
  // Each read: the time since the previous one, and its size.
  it.each([
    { name: 'exactly the limit in one window passes', reads: [[0, FLOOD_LIMIT]], trips: false },
    {
      name: 'one byte more trips',
      reads: [
        [0, FLOOD_LIMIT],
        [0, 1],
      ],
      trips: true,
    },
    {
      name: 'the same amount again in the next window passes',
      reads: [
        [0, FLOOD_LIMIT],
        [1000, FLOOD_LIMIT],
      ],
      trips: false,
    },
    {
      name: 'the window is fixed, not sliding',
      reads: [
        [0, 1],
        [900, FLOOD_LIMIT - 1],
        [100, FLOOD_LIMIT],
      ],
      trips: false,
    },
    {
      name: 'a read 999 ms on still counts in the window',
      reads: [
        [0, FLOOD_LIMIT / 2],
        [999, FLOOD_LIMIT / 2 + 1],
      ],
      trips: true,
    },
  ])('$name', ({ reads, trips }) => {
    const { clock, link, listener } = openConnection();
    let fed = 0;
    let passed = 0;
    for (const [delay, size] of reads) {
      clock.advance(delay);
      link().receive(filled(size));
      fed += size;
      if (!link().closed) passed = fed;
    }
    expect(listener.text().length).toBe(passed);
    if (trips) {
      expect(listener.of('system')).toEqual([`system ${FLOOD_NOTICE}`, 'system Disconnected.']);
      expect(link().closed).toBe(true);
    } else {
      expect(listener.of('system')).toEqual([]);
    }
  });

  it.each([
    {
      name: 'a game at 3 MiB/s read late all at once stays',
      reads: Array.from({ length: 32 }, (_, i) => [i * 250, 768 * 1024]),
      spread: 0,
      trips: false,
    },
    {
      name: 'more than the limit sent within a second trips, however slowly the page reads it',
      reads: Array.from({ length: 10 }, (_, i) => [i * 60, 512 * 1024]),
      spread: 400,
      trips: true,
    },
  ])('$name: the window goes by when each read arrived', ({ reads, spread, trips }) => {
    const { clock, link, listener } = openConnection();
    for (const [at, size] of reads) {
      link().receive(filled(size), 10_000 + at);
      clock.advance(spread);
    }
    expect(link().closed).toBe(trips);
    expect(listener.of('system')).toEqual(trips ? [`system ${FLOOD_NOTICE}`, 'system Disconnected.'] : []);
  });

  // The host holds reading back while the page is behind: what the game sent meanwhile then comes
  // in a rush of reads, the first saying how long reading was held.
  it.each([
    { name: 'a game under the limit, read in a rush after a hold of 2 s, stays', held: 2000, rush: 8 * 1024 * 1024, trips: false },
    { name: 'more than the limit allows for the hold and the window trips', held: 100, rush: 8 * 1024 * 1024, trips: true },
    { name: 'a hold does not lend to the next window', held: 2000, rush: FLOOD_LIMIT, later: FLOOD_LIMIT + 1, trips: true },
    { name: 'a hold within the window lends nothing', earlier: 1, held: 400, rush: FLOOD_LIMIT, trips: true },
  ])('$name', ({ earlier, held, rush, later, trips }) => {
    const { link } = openConnection();
    const piece = 256 * 1024;
    if (earlier !== undefined) link().receive(filled(earlier), 9_500);
    link().receive(filled(piece), 10_000, held);
    for (let sent = piece; sent < rush; sent += piece) link().receive(filled(piece), 10_050);
    if (later !== undefined) link().receive(filled(later), 11_100);
    expect(link().closed).toBe(trips);
  });

  it.each([
    { inflated: FLOOD_LIMIT, trips: false },
    { inflated: FLOOD_LIMIT + 1, trips: true },
  ])('counts $inflated inflated bytes, not the compressed ones', ({ inflated, trips }) => {
    const { clock, link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, MCCP2, marker));
    clock.advance(1000);
    const compressed = deflate(filled(inflated), true);
    expect(compressed.length).toBeLessThan(FLOOD_LIMIT / 100);
    link().receive(compressed);
    expect(link().closed).toBe(trips);
    expect(listener.of('system')).toEqual(trips ? [`system ${FLOOD_NOTICE}`, 'system Disconnected.'] : []);
  });
});

describe('MCCP2', () => {
  it('starts and ends within one read, reading the bytes around the stream as telnet', () => {
    const { link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, MCCP2));
    listener.clear();
    link().receive(bytes('before ', marker, deflate(bytes('inside ', IAC, GA)), 'after'));
    expect(listener.of('output', 'debug', 'protocols', 'prompt')).toEqual([
      'output before ',
      'debug ← MCCP2 compression started',
      'protocols gmcp=false mccp=true',
      'output inside ',
      'prompt',
      'debug ← MCCP2 compression ended',
      'protocols gmcp=false mccp=false',
      'output after',
    ]);
  });

  it('needs a fresh WILL for a second stream; a marker without one is read past', () => {
    const { link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, MCCP2, marker, deflate('one '), marker, 'plain '));
    link().receive(bytes(IAC, WILL, MCCP2, marker, deflate('two', true)));
    expect(listener.text()).toBe('one plain two');
    expect(listener.of('protocols').slice(-1)).toEqual(['protocols gmcp=false mccp=true']);
  });

  it('completes a character split across two inflated blocks and across two reads', () => {
    const { link, listener } = openConnection();
    const text = `${'a'.repeat(16_383)}é and 日本`;
    const encoded = new TextEncoder().encode(text);
    link().receive(bytes(IAC, WILL, MCCP2, marker));
    const compressed = deflate(encoded, true);
    link().receive(compressed.subarray(0, 10));
    link().receive(compressed.subarray(10));
    expect(listener.of('output').length).toBeGreaterThan(1);
    expect(listener.text()).toBe(text);
  });

  it.each([
    {
      name: 'corrupt data after good blocks',
      stream: () => bytes(deflate('good\r\n', true), 0xff, 0xff),
      error: 'invalid block type',
      text: 'good\n',
    },
    { name: 'a bad header', stream: () => bytes('not a zlib stream'), error: 'incorrect header check', text: '' },
    {
      name: 'a bomb',
      stream: () => deflate(new Uint8Array(9 * 1024 * 1024), true),
      error: 'it expanded to far more text than a MUD sends',
      text: '',
    },
  ])('disconnects on $name, after feeding what came before', ({ stream, error, text }) => {
    const { link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, MCCP2, marker));
    listener.clear();
    link().receive(stream());
    expect(listener.text()).toBe(text);
    expect(listener.of('protocols', 'system', 'status')).toEqual([
      'protocols gmcp=false mccp=false',
      `system Compressed data was corrupt (${error}), so Quillmere disconnected.`,
      'protocols gmcp=false mccp=false',
      'status disconnected',
      'system Disconnected.',
    ]);
    expect(link().closed).toBe(true);
  });
});

describe('received text', () => {
  it('decodes UTF-8 as it streams: split characters whole, broken bytes as U+FFFD, a leading BOM dropped', () => {
    const { link, listener } = openConnection();
    const cafe = new TextEncoder().encode('\ufeffcafé 🐉');
    link().receive(cafe.subarray(0, 7));
    link().receive(cafe.subarray(7, 10));
    link().receive(cafe.subarray(10));
    link().receive(bytes(' ', 0xc3, 0x28, ' ', 0xff, 0xff, 0x80));
    expect(listener.text()).toBe('café 🐉 \ufffd( \ufffd\ufffd');
  });

  it('gives styled runs, an escape cut between reads carrying over', () => {
    const { link, listener } = openConnection();
    link().receive(bytes('\x1b[1;3'));
    link().receive(bytes('1mred\x1b[0m plain'));
    expect(listener.of('output')).toEqual(['output ', 'output red plain']);
    expect(listener.runs.map((run) => [run.text, run.style.bold, run.style.fg])).toEqual([
      ['red', true, { kind: 'palette', index: 1 }],
      [' plain', false, null],
    ]);
  });
});

describe('GMCP', () => {
  it('sends the hello and the supports list right after DO GMCP', () => {
    const { link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP));
    expect(link().bytes()).toEqual(
      bytes(
        IAC,
        DO,
        GMCP,
        IAC,
        SB,
        GMCP,
        'Core.Hello {"client":"Quillmere","version":"1.2.3"}',
        IAC,
        SE,
        IAC,
        SB,
        GMCP,
        'Core.Supports.Set ["Char 1","Char.Items 1","Char.Skills 1","Room 1","Comm.Channel 1","Client.Media 1","Dovetide.Screen 2"]',
        IAC,
        SE,
      ),
    );
    expect(listener.of('protocols')).toEqual(['protocols gmcp=true mccp=false']);
    link().receive(bytes(IAC, WONT, GMCP));
    expect(listener.of('protocols')).toEqual(['protocols gmcp=true mccp=false', 'protocols gmcp=false mccp=false']);
  });

  it('adds the extra supports and extra hello messages in order', () => {
    const { link } = openConnection({
      extraSupports: ['Dovetide.Map 1'],
      extraHello: [
        ['Dovetide.Clock', { offset: 60 }],
        ['Core.Ping', null],
      ],
    });
    link().receive(bytes(IAC, WILL, GMCP));
    expect(gmcpSent(link().bytes()).slice(1)).toEqual([
      'Core.Supports.Set ["Char 1","Char.Items 1","Char.Skills 1","Room 1","Comm.Channel 1","Client.Media 1","Dovetide.Screen 2","Dovetide.Map 1"]',
      'Dovetide.Clock {"offset":60}',
      'Core.Ping null',
    ]);
  });

  it.each<[string, string, JsonValue]>([
    ['data "null"', 'Char.Vitals null', null],
    ['no data', 'Core.Ping', null],
    ['data that is not JSON', 'Comm.Say hello', 'hello'],
    ['a number', 'Room.Num 12', 12],
    ['an object, the package case kept', 'char.VITALS {"hp": [1, 2]}', { hp: [1, 2] }],
  ])('gives the value of %s', (_, message, value) => {
    const { link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP, gmcpFrame(message)));
    expect(listener.messages).toEqual([{ package: message.split(' ')[0], value }]);
  });

  it.each([
    { raw: '  Core.Ping  ', sent: ['Core.Ping'] },
    { raw: 'Char.Login {"name": "Ann", "password": "x y"}', sent: ['Char.Login {"name": "Ann", "password": "x y"}'] },
    { raw: 'Core.Ping\tnow', sent: ['Core.Ping\tnow'] },
    { raw: '   ', sent: [] },
  ])('sends the raw text $raw as scripts write it', ({ raw, sent }) => {
    const { conn, link } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP));
    const before = gmcpSent(link().bytes()).length;
    conn.sendGmcpRaw(raw);
    expect(gmcpSent(link().bytes()).slice(before)).toEqual(sent);
  });

  it('refuses a message over 4096 characters with a notice', () => {
    const { conn, link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP));
    // The package's length plus the JSON's: 1 + 4095 passes, 1 + 4096 does not.
    conn.sendGmcp('P', 'x'.repeat(4093));
    conn.sendGmcp('P', 'x'.repeat(4094));
    conn.sendGmcpRaw(`P ${'x'.repeat(4095)}`);
    expect(
      gmcpSent(link().bytes())
        .slice(2)
        .map((m) => m.length),
    ).toEqual([4097]);
    expect(listener.of('system')).toEqual([`system ${GMCP_TOO_LONG}`, `system ${GMCP_TOO_LONG}`]);
  });

  it('sends at most 20 messages a second, the hello counted, and drops the rest silently', () => {
    const { conn, clock, link, listener } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP));
    for (let i = 0; i < 19; i += 1) conn.sendGmcp('Core.Ping', i);
    expect(gmcpSent(link().bytes())).toHaveLength(20);
    clock.advance(1000);
    conn.sendGmcp('Core.Ping', 'still within');
    clock.advance(1);
    conn.sendGmcp('Core.Ping', 'a new second');
    expect(gmcpSent(link().bytes()).slice(20)).toEqual(['Core.Ping "a new second"']);
    expect(listener.of('system')).toEqual([]);
  });

  it('sends supports changes as lists, and nothing for an empty one', () => {
    const { conn, link } = openConnection();
    link().receive(bytes(IAC, WILL, GMCP));
    conn.addSupports([]);
    conn.removeSupports([]);
    conn.addSupports(['Dovetide.Map 1']);
    conn.removeSupports(['Dovetide.Combat 1', 'Room 1']);
    expect(gmcpSent(link().bytes()).slice(2)).toEqual([
      'Core.Supports.Add ["Dovetide.Map 1"]',
      'Core.Supports.Remove ["Dovetide.Combat 1","Room 1"]',
    ]);
  });
});

describe('window size and terminal type', () => {
  it('reports a change only while NAWS is on, and the latest size when it turns on', () => {
    const { conn, link } = openConnection();
    conn.setSize(80, 24);
    conn.setSize(100, 30);
    expect(link().sent).toEqual([]);
    link().receive(bytes(IAC, DO, NAWS));
    conn.setSize(100, 30);
    conn.setSize(120, 255);
    expect(link().bytes()).toEqual(
      bytes(IAC, WILL, NAWS, IAC, SB, NAWS, 0, 100, 0, 30, IAC, SE, IAC, SB, NAWS, 0, 120, 0, 255, 255, IAC, SE),
    );
  });

  it.each([
    { secure: false, mtts: 'MTTS 269' },
    { secure: true, mtts: 'MTTS 2317' },
  ])('answers terminal types with the client name first and $mtts', ({ secure, mtts }) => {
    const { link, listener } = openConnection({ secure });
    link().receive(
      bytes(
        IAC,
        DO,
        TTYPE,
        [1, 2, 3].map(() => bytes(IAC, SB, TTYPE, 1, IAC, SE)),
      ),
    );
    expect(listener.of('debug').filter((line) => line.includes('TTYPE IS'))).toEqual([
      'debug → TTYPE IS QUILLMERE',
      'debug → TTYPE IS XTERM-256COLOR',
      `debug → TTYPE IS ${mtts}`,
    ]);
  });
});
