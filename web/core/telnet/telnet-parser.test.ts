import { describe, expect, it, vi } from 'vitest';
import {
  bytes,
  data,
  debug,
  echo,
  gmcp,
  gmcpState,
  latin1,
  prompt,
  recordingParser,
  reply,
  rest,
  splits,
  transcript,
  type TranscriptOptions,
} from '../../../tests/fixtures/telnet-transcript';
import { doubleIac } from './double-iac';
import { DO, DONT, EOR, GA, IAC, SB, SE, WILL, WONT } from './telnet-codes';
import { SB_LIMIT } from './telnet-parser';

const NOP = 241;
const AYT = 246;
const [ECHO, SGA, TTYPE, NAWS, CHARSET, MCCP2, GMCP, MSDP, MXP] = [1, 3, 24, 31, 42, 86, 201, 69, 91];

const sb = (...body: Parameters<typeof bytes>) => bytes(IAC, SB, ...body, IAC, SE);
const ttypeIs = (name: string) => reply(IAC, SB, TTYPE, 0, name, IAC, SE);
const accepted = (verb: string, option: string, code: number, answer: number) => [
  debug(`← ${verb} ${option}`),
  reply(IAC, answer, code),
  debug(`→ ${answer === DO ? 'DO' : 'WILL'} ${option}`),
];
const gmcpOn = [...accepted('WILL', 'GMCP', GMCP, DO), gmcpState(true)];

interface Case extends TranscriptOptions {
  name: string;
  input: Uint8Array;
  out: string[];
}

const cases: Case[] = [
  { name: 'plain text is one block', input: bytes('hello\r\n'), out: [data('hello\r\n')] },
  { name: 'IAC IAC is one data byte 255 in the same block', input: bytes('a', IAC, IAC, 'b'), out: [data('a\xffb')] },
  { name: 'IAC NOP vanishes without splitting the block', input: bytes('ab', IAC, NOP, 'cd'), out: [data('abcd')] },
  {
    name: 'stray SE and other commands vanish',
    input: bytes('a', IAC, SE, 'b', IAC, AYT, IAC, IAC, 'c'),
    out: [data('ab\xffc')],
  },
  { name: 'data, GA, data', input: bytes('HP> ', IAC, GA, 'next'), out: [data('HP> '), prompt, data('next')] },
  { name: 'EOR marks a prompt without the option', input: bytes('x', IAC, EOR), out: [data('x'), prompt] },
  { name: 'a prompt with no data before it', input: bytes(IAC, GA), out: [prompt] },
  {
    name: 'WILL GMCP twice is answered once',
    input: bytes(IAC, WILL, GMCP, IAC, WILL, GMCP),
    out: [...gmcpOn, debug('← WILL GMCP')],
  },
  {
    name: 'an unknown offer is refused every time',
    input: bytes(IAC, WILL, MSDP, IAC, WILL, MSDP),
    out: [
      debug('← WILL MSDP'),
      reply(IAC, DONT, MSDP),
      debug('→ DONT MSDP'),
      debug('← WILL MSDP'),
      reply(IAC, DONT, MSDP),
      debug('→ DONT MSDP'),
    ],
  },
  {
    name: 'options without a name are traced by number',
    input: bytes(IAC, WILL, 200, IAC, DO, MXP),
    out: [debug('← WILL 200'), reply(IAC, DONT, 200), debug('→ DONT 200'), debug('← DO MXP'), reply(IAC, WONT, MXP), debug('→ WONT MXP')],
  },
  {
    name: 'WONT and DONT for options that are off get no reply',
    input: bytes(IAC, WONT, ECHO, IAC, DONT, NAWS),
    out: [debug('← WONT ECHO'), debug('← DONT NAWS')],
  },
  {
    name: 'accepted options only in their own direction',
    input: bytes(IAC, DO, ECHO, IAC, WILL, TTYPE),
    out: [
      debug('← DO ECHO'),
      reply(IAC, WONT, ECHO),
      debug('→ WONT ECHO'),
      debug('← WILL TTYPE'),
      reply(IAC, DONT, TTYPE),
      debug('→ DONT TTYPE'),
    ],
  },
  {
    name: 'WILL and WONT ECHO around a password prompt',
    input: bytes(IAC, WILL, ECHO, 'Password: ', IAC, GA, IAC, WONT, ECHO, '\r\n'),
    out: [
      ...accepted('WILL', 'ECHO', ECHO, DO),
      echo(true),
      data('Password: '),
      prompt,
      debug('← WONT ECHO'),
      reply(IAC, DONT, ECHO),
      debug('→ DONT ECHO'),
      echo(false),
      data('\r\n'),
    ],
  },
  {
    name: 'data before a negotiation is handed on first',
    input: bytes('ab', IAC, WILL, SGA, 'cd'),
    out: [data('ab'), ...accepted('WILL', 'SGA', SGA, DO), data('cd')],
  },
  {
    name: 'WONT GMCP turns it off',
    input: bytes(IAC, WILL, GMCP, IAC, WONT, GMCP),
    out: [...gmcpOn, debug('← WONT GMCP'), reply(IAC, DONT, GMCP), debug('→ DONT GMCP'), gmcpState(false)],
  },
  {
    name: 'NAWS reports at once, 255 doubled and 0 rows as 1',
    input: bytes(IAC, DO, NAWS),
    size: { cols: 255, rows: 0 },
    out: [...accepted('DO', 'NAWS', NAWS, WILL), reply(IAC, SB, NAWS, 0, 255, 255, 0, 1, IAC, SE), debug('→ NAWS 255×1')],
  },
  {
    name: 'NAWS clamps 70,000 columns',
    input: bytes(IAC, DO, NAWS, IAC, DONT, NAWS),
    size: { cols: 70_000, rows: 24 },
    out: [
      ...accepted('DO', 'NAWS', NAWS, WILL),
      reply(IAC, SB, NAWS, 255, 255, 255, 255, 0, 24, IAC, SE),
      debug('→ NAWS 65535×24'),
      debug('← DONT NAWS'),
      reply(IAC, WONT, NAWS),
      debug('→ WONT NAWS'),
    ],
  },
  {
    name: 'five TTYPE requests run the cycle and repeat the last',
    input: bytes(IAC, DO, TTYPE, ...Array.from({ length: 5 }, () => sb(TTYPE, 1))),
    out: [
      ...accepted('DO', 'TTYPE', TTYPE, WILL),
      ...['QUILLMERE', 'XTERM-256COLOR', 'MTTS 269', 'MTTS 269', 'MTTS 269'].flatMap((name) => [
        ttypeIs(name),
        debug(`→ TTYPE IS ${name}`),
      ]),
    ],
  },
  {
    name: 'DONT and a new DO TTYPE restart the cycle; DO while on does not',
    input: bytes(IAC, DO, TTYPE, sb(TTYPE, 1), IAC, DO, TTYPE, sb(TTYPE, 1), IAC, DONT, TTYPE, IAC, DO, TTYPE, sb(TTYPE, 1)),
    out: [
      ...accepted('DO', 'TTYPE', TTYPE, WILL),
      ttypeIs('QUILLMERE'),
      debug('→ TTYPE IS QUILLMERE'),
      debug('← DO TTYPE'),
      ttypeIs('XTERM-256COLOR'),
      debug('→ TTYPE IS XTERM-256COLOR'),
      debug('← DONT TTYPE'),
      reply(IAC, WONT, TTYPE),
      debug('→ WONT TTYPE'),
      ...accepted('DO', 'TTYPE', TTYPE, WILL),
      ttypeIs('QUILLMERE'),
      debug('→ TTYPE IS QUILLMERE'),
    ],
  },
  {
    name: 'MTTS carries the SSL bit on a secure link',
    input: bytes(IAC, DO, TTYPE, sb(TTYPE, 1), sb(TTYPE, 1), sb(TTYPE, 1)),
    client: { name: 'QUILLMERE', mtts: 2317 },
    out: [
      ...accepted('DO', 'TTYPE', TTYPE, WILL),
      ...['QUILLMERE', 'XTERM-256COLOR', 'MTTS 2317'].flatMap((name) => [ttypeIs(name), debug(`→ TTYPE IS ${name}`)]),
    ],
  },
  {
    name: 'TTYPE requests before DO TTYPE and TTYPE IS are ignored',
    input: bytes(sb(TTYPE, 1), IAC, DO, TTYPE, sb(TTYPE, 0, 'X')),
    out: accepted('DO', 'TTYPE', TTYPE, WILL),
  },
  {
    name: 'CHARSET accepts the first UTF-8 name as offered',
    input: bytes(IAC, DO, CHARSET, sb(CHARSET, 1, ';ISO-8859-1; utf8 ;UTF-8')),
    out: [...accepted('DO', 'CHARSET', CHARSET, WILL), reply(IAC, SB, CHARSET, 2, 'utf8', IAC, SE), debug('→ CHARSET ACCEPTED utf8')],
  },
  {
    name: 'CHARSET takes its separator from the request',
    input: bytes(IAC, DO, CHARSET, sb(CHARSET, 1, ' latin1 UTF-8')),
    out: [...accepted('DO', 'CHARSET', CHARSET, WILL), reply(IAC, SB, CHARSET, 2, 'UTF-8', IAC, SE), debug('→ CHARSET ACCEPTED UTF-8')],
  },
  {
    name: 'CHARSET without UTF-8 is rejected',
    input: bytes(IAC, DO, CHARSET, sb(CHARSET, 1, ';ISO-8859-1'), sb(CHARSET, 1)),
    out: [
      ...accepted('DO', 'CHARSET', CHARSET, WILL),
      reply(IAC, SB, CHARSET, 3, IAC, SE),
      debug('→ CHARSET REJECTED (ISO-8859-1)'),
      reply(IAC, SB, CHARSET, 3, IAC, SE),
      debug('→ CHARSET REJECTED ()'),
    ],
  },
  {
    name: 'WILL CHARSET is taken and its request answered, TinyMUX-style',
    input: bytes(IAC, WILL, CHARSET, IAC, DO, CHARSET, sb(CHARSET, 1, ';UTF-8;ISO-8859-1;US-ASCII')),
    out: [
      ...accepted('WILL', 'CHARSET', CHARSET, DO),
      ...accepted('DO', 'CHARSET', CHARSET, WILL),
      reply(IAC, SB, CHARSET, 2, 'UTF-8', IAC, SE),
      debug('→ CHARSET ACCEPTED UTF-8'),
    ],
  },
  {
    name: 'a request under WILL CHARSET alone is answered',
    input: bytes(IAC, WILL, CHARSET, sb(CHARSET, 1, ';US-ASCII;utf-8')),
    out: [...accepted('WILL', 'CHARSET', CHARSET, DO), reply(IAC, SB, CHARSET, 2, 'utf-8', IAC, SE), debug('→ CHARSET ACCEPTED utf-8')],
  },
  {
    name: 'a request in the translation-table form is read past its marker and version',
    input: bytes(IAC, WILL, CHARSET, sb(CHARSET, 1, '[TTABLE]', 1, ';ISO-8859-1;UTF-8')),
    out: [...accepted('WILL', 'CHARSET', CHARSET, DO), reply(IAC, SB, CHARSET, 2, 'UTF-8', IAC, SE), debug('→ CHARSET ACCEPTED UTF-8')],
  },
  {
    name: 'a translation-table request without UTF-8 is rejected',
    input: bytes(IAC, WILL, CHARSET, sb(CHARSET, 1, '[TTABLE]', 1, ';ISO-8859-1;CP437')),
    out: [
      ...accepted('WILL', 'CHARSET', CHARSET, DO),
      reply(IAC, SB, CHARSET, 3, IAC, SE),
      debug('→ CHARSET REJECTED (ISO-8859-1, CP437)'),
    ],
  },
  { name: 'CHARSET requests before the option is on are ignored', input: bytes(sb(CHARSET, 1, ';UTF-8'), 'x'), out: [data('x')] },
  {
    name: 'GMCP without data',
    input: bytes(IAC, WILL, GMCP, sb(GMCP, 'Core.Ping')),
    out: [...gmcpOn, debug('← GMCP Core.Ping'), gmcp('Core.Ping', '')],
  },
  {
    name: 'GMCP data after the first white space, trimmed',
    input: bytes(IAC, WILL, GMCP, sb(GMCP, 'Char.Vitals  {"hp": 5}\n')),
    out: [...gmcpOn, debug('← GMCP Char.Vitals {"hp": 5}'), gmcp('Char.Vitals', '{"hp": 5}')],
  },
  {
    name: 'GMCP beginning with white space is only traced',
    input: bytes(IAC, WILL, GMCP, sb(GMCP, ' Core.Ping')),
    out: [...gmcpOn, debug('← GMCP  Core.Ping')],
  },
  {
    name: 'GMCP with bad UTF-8 and an escaped 255',
    input: bytes(IAC, WILL, GMCP, sb(GMCP, 'Comm.Say "', 0xc3, '" ', IAC, IAC)),
    out: [...gmcpOn, debug('← GMCP Comm.Say "\uFFFD" \uFFFD'), gmcp('Comm.Say', '"\uFFFD" \uFFFD')],
  },
  {
    name: 'an IAC and another byte inside a subnegotiation are dropped',
    input: bytes(IAC, WILL, GMCP, IAC, SB, GMCP, 'Co', IAC, WILL, 're.Ping', IAC, SE),
    out: [...gmcpOn, debug('← GMCP Core.Ping'), gmcp('Core.Ping', '')],
  },
  {
    name: 'GMCP while off and an empty subnegotiation are ignored',
    input: bytes(sb(GMCP, 'Core.Ping'), IAC, SB, IAC, SE, 'x'),
    out: [data('x')],
  },
  {
    name: 'the MCCP2 marker hands back exactly the bytes after it',
    input: bytes('a', IAC, WILL, MCCP2, 'b', sb(MCCP2), 'z', IAC, 'z'),
    out: [data('a'), ...accepted('WILL', 'MCCP2', MCCP2, DO), data('b'), debug('← MCCP2 compression started'), rest('z', IAC, 'z')],
  },
  {
    name: 'the MCCP2 marker as the last bytes leaves an empty rest',
    input: bytes(IAC, WILL, MCCP2, sb(MCCP2)),
    out: [...accepted('WILL', 'MCCP2', MCCP2, DO), debug('← MCCP2 compression started'), rest()],
  },
  { name: 'the MCCP2 marker without the option is ignored', input: bytes('a', sb(MCCP2), 'b'), out: [data('a'), data('b')] },
];

describe('TelnetParser', () => {
  it.each(cases)('$name', ({ input, out, ...options }) => {
    expect(transcript([input], options)).toEqual(out);
  });

  it.each(cases)('$name: the same when split anywhere or byte by byte', ({ input, ...options }) => {
    const whole = transcript([input], { ...options, joinData: true });
    for (const chunks of splits(input)) expect(transcript(chunks, { ...options, joinData: true })).toEqual(whole);
  });

  it.each([
    { body: SB_LIMIT - 1, handled: true },
    { body: SB_LIMIT, handled: false },
  ])('a subnegotiation of $body bytes after its option byte: handled $handled', ({ body, handled }) => {
    const payload = bytes('P ', new Uint8Array(body - 2).fill(0x78));
    const { parser, lines } = recordingParser();
    parser.feed(bytes(IAC, WILL, GMCP, IAC, SB, GMCP));
    for (let at = 0; at < payload.length; at += 65_536) parser.feed(payload.subarray(at, at + 65_536));
    parser.feed(bytes(IAC, SE, sb(GMCP, 'After')));
    const received = lines.filter((line) => line.startsWith('gmcp '));
    expect(received.map((line) => line.length)).toEqual(
      handled ? [gmcp('P', '').length + body - 2, gmcp('After', '').length] : [gmcp('After', '').length],
    );
  });

  it('keeps a runaway subnegotiation within its cap', () => {
    const { parser, blocks } = recordingParser();
    parser.feed(bytes(IAC, WILL, GMCP, IAC, SB, GMCP));
    const chunk = new Uint8Array(100_000).fill(0x41);
    for (let i = 0; i < 30; i += 1) parser.feed(chunk);
    expect(parser['sb'].length).toBeLessThanOrEqual(SB_LIMIT);
    expect(parser.sbOverflow).toBe(true);
    parser.feed(bytes(IAC, SE, 'ok'));
    expect(blocks).toEqual([bytes('ok')]);
  });

  it('sends GMCP and the window size only for options the game turned on', () => {
    const { parser, lines } = recordingParser({ size: { cols: 100, rows: 40 } });
    parser.sendGmcp('Core.Hello', '{}');
    parser.sendWindowSize();
    expect(lines).toEqual([]);
    parser.feed(bytes(IAC, WILL, GMCP, IAC, DO, NAWS));
    lines.length = 0;
    parser.sendGmcp('Core.Hello', '{"client":"Quillmere"}');
    parser.sendGmcp('Core.Ping');
    parser.sendWindowSize();
    expect(lines).toEqual([
      reply(IAC, SB, GMCP, 'Core.Hello {"client":"Quillmere"}', IAC, SE),
      debug('→ GMCP Core.Hello {"client":"Quillmere"}'),
      reply(IAC, SB, GMCP, 'Core.Ping', IAC, SE),
      debug('→ GMCP Core.Ping'),
      reply(IAC, SB, NAWS, 0, 100, 0, 40, IAC, SE),
      debug('→ NAWS 100×40'),
    ]);
  });

  it('reset turns every option off without a word; compressionEnded needs a fresh WILL MCCP2', () => {
    const { parser, lines } = recordingParser();
    parser.feed(bytes(IAC, WILL, ECHO, IAC, DO, TTYPE, sb(TTYPE, 1), IAC, WILL, MCCP2));
    expect([ECHO, TTYPE, MCCP2].map((option) => parser.isOn(option))).toEqual([true, true, true]);
    parser.compressionEnded();
    expect(parser.feed(bytes(sb(MCCP2), 'x'))).toBeNull();
    parser.feed(bytes(IAC, WILL, MCCP2));
    expect(parser.feed(bytes(sb(MCCP2), 'x'))).toEqual(bytes('x'));
    const before = lines.length;
    parser.reset();
    expect(lines.length).toBe(before);
    expect([ECHO, TTYPE, MCCP2].map((option) => parser.isOn(option))).toEqual([false, false, false]);
    parser.feed(bytes(IAC, DO, TTYPE, sb(TTYPE, 1)));
    expect(lines.at(-1)).toBe(debug('→ TTYPE IS QUILLMERE'));
  });
});

describe('a handler that throws', () => {
  // GMCP turned on, then one read of text, a GMCP message, text, a prompt mark, more text and an offer.
  const reads = [bytes(IAC, WILL, GMCP), bytes('a', sb(GMCP, 'Char.Vitals {}'), 'b', IAC, GA, 'c', IAC, WILL, ECHO)];

  it.each([
    ['data', 'data '],
    ['gmcp', 'gmcp '],
    ['promptEnd', 'promptEnd'],
    ['debug', 'debug '],
    ['reply', 'reply '],
  ] as const)('in %s loses only its own events, never the rest of the read', (failing, kind) => {
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    const whole = transcript(reads);
    const kept = whole.filter((line) => !line.startsWith(kind));
    expect(kept.length).toBeLessThan(whole.length);
    expect(transcript(reads, { failing })).toEqual(kept);
    expect(failed).toHaveBeenCalled();
    failed.mockRestore();
  });
});

describe('doubleIac', () => {
  it('returns the very same bytes when there is no 255', () => {
    const line = bytes('say hi\r\n');
    expect(doubleIac(line)).toBe(line);
  });

  it.each([
    { input: latin1('\xff'), out: latin1('\xff\xff') },
    { input: latin1('a\xffb\xff\xff'), out: latin1('a\xff\xffb\xff\xff\xff\xff') },
  ])('doubles every 255 in $input', ({ input, out }) => {
    expect(doubleIac(input)).toEqual(out);
  });
});
