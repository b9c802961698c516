import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LuaStopped, type LuaOp, type StorageResult } from './lua-bridge-api';
import { BUSY_TOO_LONG_TEXT, LuaBridge, PRINTED_TOO_MUCH_TEXT, RAN_TOO_LONG_TEXT, type LuaWorkerLink } from './bridge';
import { plainCopy } from './plain-copy';
import type { LuaReply, LuaRequest } from './protocol';

/** A worker stand-in that records what was posted and answers when told. */
class FakeWorker implements LuaWorkerLink {
  posted: LuaRequest[] = [];
  terminated = false;
  failPost = false;
  constructor(
    readonly reply: (reply: LuaReply) => void,
    readonly fail: (message: string | undefined) => void,
  ) {}
  post(message: LuaRequest): void {
    if (this.failPost) throw new Error('DataCloneError');
    this.posted.push(message);
  }
  terminate(): void {
    this.terminated = true;
  }
  answer(id: number, extra: Partial<LuaReply> = {}): void {
    this.reply({ id, ops: [], ran: false, ...extra });
  }
}

const send = (text: string): LuaOp => ({ op: 'send', text });

function setUp() {
  const deaths: string[] = [];
  const unsolicited: LuaOp[][] = [];
  /** Everything the owner heard, in order: "died", "ops" or the changed storage. */
  const heard: unknown[] = [];
  let worker: FakeWorker | null = null;
  const bridge = new LuaBridge(
    (ops) => {
      unsolicited.push(ops);
      heard.push('ops');
    },
    (_bridge, message) => {
      deaths.push(message);
      heard.push('died');
    },
    (reply, fail) => (worker = new FakeWorker(reply, fail)),
    (changed) => heard.push(changed),
  );
  const started = bridge.start([], { character: null, mud: '', global: '' }, {});
  const fake = () => worker!;
  return { bridge, deaths, unsolicited, heard, started, fake };
}

/** A bridge whose start has been answered. */
async function running() {
  const s = setUp();
  s.fake().answer(1, { storage: { character: null, mud: { ok: '{}' }, global: { ok: '{}' } } });
  await s.started;
  return s;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('LuaBridge watchdog', () => {
  it.each([
    [14_000, false],
    [16_000, true],
  ])('a start answered after %i ms kills the bridge: %s', async (ms, killed) => {
    const s = setUp();
    s.started.catch(() => {});
    await vi.advanceTimersByTimeAsync(ms);
    s.fake().answer(1);
    if (killed) {
      await expect(s.started).rejects.toThrow('Lua was stopped');
      expect(s.deaths).toEqual([RAN_TOO_LONG_TEXT]);
      expect(s.fake().terminated).toBe(true);
    } else {
      await expect(s.started).resolves.toEqual({ ops: [], loaded: null, unreadable: [] });
      expect(s.deaths).toEqual([]);
    }
  });

  it('gives an "actions" request of 4 actions 2500 ms when it is the only one waiting', async () => {
    const s = await running();
    const line = s.bridge.actions(
      'l',
      'l',
      Array.from({ length: 4 }, (_, i) => ({ chunk: `a${i}`, code: '', matches: [] })),
    );
    line.catch(() => {});
    await vi.advanceTimersByTimeAsync(2400);
    expect(s.deaths).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(s.deaths).toEqual([RAN_TOO_LONG_TEXT]);
  });

  it('re-arms a waiting "actions" request with its own time when the request before it is answered', async () => {
    const s = await running();
    const gmcp = s.bridge.gmcp('Char.Vitals', { hp: 1 });
    const line = s.bridge.actions(
      'l',
      'l',
      Array.from({ length: 8 }, (_, i) => ({ chunk: `a${i}`, code: '', matches: [] })),
    );
    line.catch(() => {});
    await vi.advanceTimersByTimeAsync(100);
    s.fake().answer(2);
    await expect(gmcp).resolves.toEqual([]);
    // 1500 + 8 × 250 from the re-arming, not the ordinary 1500.
    await vi.advanceTimersByTimeAsync(3400);
    expect(s.deaths).toEqual([]);
    s.fake().answer(3, { ops: [send('x')] });
    await expect(line).resolves.toEqual({ ops: [send('x')], line: { gag: false, edits: [] } });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(s.deaths).toEqual([]);
  });

  it("arms 1500 ms at a timer's busy notice when nothing waits and disarms at its ops", async () => {
    const s = await running();
    s.fake().reply({ id: null, busy: true });
    await vi.advanceTimersByTimeAsync(1400);
    s.fake().reply({ id: null, ops: [send('tick')], ran: true });
    expect(s.unsolicited).toEqual([[send('tick')]]);
    expect(s.bridge.takeRan()).toBe(true);
    expect(s.bridge.takeRan()).toBe(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.deaths).toEqual([]);

    s.fake().reply({ id: null, busy: true });
    await vi.advanceTimersByTimeAsync(1501);
    expect(s.deaths).toEqual([RAN_TOO_LONG_TEXT]);
  });

  it("leaves a waiting request's watchdog alone at a timer's busy notice", async () => {
    const s = await running();
    s.bridge.run('r', 'x()').catch(() => {});
    await vi.advanceTimersByTimeAsync(1000);
    s.fake().reply({ id: null, busy: true });
    s.fake().reply({ id: null, ops: [] });
    await vi.advanceTimersByTimeAsync(501);
    expect(s.deaths).toEqual([BUSY_TOO_LONG_TEXT]);
  });

  it.each([
    ['nothing came back', [], RAN_TOO_LONG_TEXT],
    ['timers kept finishing', [100, 500, 900, 1300], BUSY_TOO_LONG_TEXT],
    ['the last timer has not finished for a second', [100, 400], RAN_TOO_LONG_TEXT],
  ])('says why a waiting request was given up when %s', async (_name, finishedAt: number[], text) => {
    const s = await running();
    s.bridge.run('r', 'x()').catch(() => {});
    let at = 0;
    for (const ms of finishedAt) {
      await vi.advanceTimersByTimeAsync(ms - at);
      at = ms;
      s.fake().reply({ id: null, busy: true });
      s.fake().reply({ id: null, ops: [] });
    }
    s.fake().reply({ id: null, busy: true });
    await vi.advanceTimersByTimeAsync(1501 - at);
    expect(s.deaths).toEqual([text]);
  });
});

describe('LuaBridge output of timers', () => {
  const printed = (n: number): LuaOp[] =>
    Array.from({ length: n }, (_, i) => ({ op: i % 2 ? 'echo' : 'error', message: 'm', chunk: null, line: null, segments: [] }) as LuaOp);

  it.each([
    [
      '2,000 lines within 2 s are shown',
      [
        [0, 1000],
        [1999, 1000],
      ],
      [],
    ],
    [
      'one line more restarts Lua, after what came is shown',
      [
        [0, 1000],
        [1999, 1001],
      ],
      [PRINTED_TOO_MUCH_TEXT],
    ],
    [
      'the count starts again each 2 s',
      [
        [0, 1500],
        [2000, 1500],
        [4000, 1500],
      ],
      [],
    ],
    [
      'sends do not count',
      [
        [0, 1500],
        [10, 0],
      ],
      [],
    ],
  ])('%s', async (_name, batches: number[][], deaths) => {
    const s = await running();
    let at = 0;
    for (const [ms, lines] of batches) {
      await vi.advanceTimersByTimeAsync(ms - at);
      at = ms;
      s.fake().reply({ id: null, busy: true });
      s.fake().reply({ id: null, ops: [...printed(lines), ...Array.from({ length: 600 }, () => send('x'))] });
    }
    expect(s.deaths).toEqual(deaths);
    expect(s.unsolicited).toHaveLength(batches.length - deaths.length);
  });
});

describe('LuaBridge changed storage', () => {
  const changed: Partial<StorageResult> = { mud: { ok: '{["n"]=3}' } };

  it('reaches the owner before the answer, and before the kill of a failed request', async () => {
    const s = await running();
    const answered = s.bridge.run('r', 'inc()').then(() => s.heard.push('answered'));
    s.fake().answer(2, { changed });
    await answered;
    const failed = s.bridge.run('r', 'x()');
    s.fake().answer(3, { changed, error: 'boom' });
    await failed;
    expect(s.heard).toEqual([changed, 'answered', changed, 'died']);
  });

  it('that waited comes on its own, leaving the ops and a waiting watchdog alone', async () => {
    const s = await running();
    s.bridge.run('r', 'x()').catch(() => {});
    await vi.advanceTimersByTimeAsync(1000);
    s.fake().reply({ id: null, changed });
    expect(s.heard).toEqual([changed]);
    await vi.advanceTimersByTimeAsync(501);
    expect(s.deaths).toEqual([RAN_TOO_LONG_TEXT]);
  });
});

describe('LuaBridge storage requests', () => {
  it.each([
    ['serialize', (b: LuaBridge) => b.serialize(true), 7500],
    ['replaceStorage', (b: LuaBridge) => b.replaceStorage('mudStorage', null, '{}'), 11_500],
  ])('gives %s the storage budget of the tables it writes and reads', async (_name, ask, ms) => {
    const s = await running();
    ask(s.bridge).catch(() => {});
    await vi.advanceTimersByTimeAsync(ms - 100);
    expect(s.deaths).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(s.deaths).toEqual([RAN_TOO_LONG_TEXT]);
  });
});

describe('LuaBridge requests and replies', () => {
  it('numbers requests from 1 and ignores a reply whose id is not waiting', async () => {
    const s = await running();
    const ran = s.bridge.run('item', 'send("a")', ['a'], 'line');
    expect(s.fake().posted.map((m) => m.id)).toEqual([1, 2]);
    expect(s.fake().posted[1].req).toEqual({ type: 'run', chunk: 'item', code: 'send("a")', matches: ['a'], line: 'line' });
    s.fake().answer(7, { ops: [send('stray')] });
    s.fake().answer(2, { ops: [send('a')] });
    await expect(ran).resolves.toEqual([send('a')]);
    expect(s.unsolicited).toEqual([]);
  });

  it("hands a failed request its ops and then kills the bridge with the worker's error", async () => {
    const s = await running();
    const later = s.bridge.event('x');
    const ran = s.bridge.run('item', 'x');
    s.fake().answer(2, { ops: [send('before')], error: 'boom' });
    await expect(later).resolves.toEqual([send('before')]);
    await expect(ran).rejects.toEqual(new LuaStopped('Lua was stopped'));
    expect(s.deaths).toEqual(['Lua hit an internal error (boom).']);
  });

  it.each([
    ['a message', 'Lua stopped working (a message).'],
    [undefined, 'Lua stopped working (the background worker failed).'],
  ])("is killed by the worker's error event (%s)", async (message, text) => {
    const s = await running();
    s.fake().fail(message);
    s.fake().fail('again');
    expect(s.deaths).toEqual([text]);
    expect(s.bridge.alive).toBe(false);
  });

  it('refuses everything after dispose and never tells the owner', async () => {
    const s = await running();
    const waiting = s.bridge.check('c', 'x(');
    s.bridge.dispose();
    await expect(waiting).rejects.toEqual(new LuaStopped('Lua was stopped'));
    const calls = [
      s.bridge.run('a', ''),
      s.bridge.event('e'),
      s.bridge.gmcp('A', 1),
      s.bridge.setVars({}),
      s.bridge.serialize(true),
      s.bridge.replaceStorage('storage', null, '{}'),
      s.bridge.check('a', ''),
      s.bridge.actions('l', 'l', []),
    ];
    for (const call of calls) await expect(call).rejects.toEqual(new LuaStopped("Lua isn't running"));
    await expect(s.bridge.start([], { character: null, mud: '', global: '' }, {})).rejects.toBeInstanceOf(LuaStopped);
    s.bridge.kill('late');
    await vi.advanceTimersByTimeAsync(20_000);
    expect(s.deaths).toEqual([]);
    expect(s.fake().terminated).toBe(true);
  });

  it('rejects a request whose posting throws, and disarms when nothing else waits', async () => {
    const s = await running();
    s.fake().failPost = true;
    await expect(s.bridge.run('a', '')).rejects.toThrow('DataCloneError');
    await vi.advanceTimersByTimeAsync(5000);
    expect(s.deaths).toEqual([]);
    expect(s.bridge.alive).toBe(true);
  });

  it("answers the requests' own fields, with defaults for what a reply lacks", async () => {
    const s = await running();
    const storage = { character: { ok: '{}' }, mud: { error: 'x' }, global: null };
    const serialized = s.bridge.serialize(true);
    const replaced = s.bridge.replaceStorage('mudStorage', '{}', '{[1]=2}');
    const checked = s.bridge.check('a', 'x(');
    const lined = s.bridge.actions('l', 'l', []);
    s.fake().answer(2, { storage });
    s.fake().answer(3, { replaced: true, storage });
    s.fake().answer(4, { check: { message: 'oops', line: 3 } });
    s.fake().answer(5, { line: { gag: true, edits: [{ type: 'fg', start: 0, end: 1, color: '#fff' }] } });
    expect(await serialized).toEqual(storage);
    expect(await replaced).toEqual({ replaced: true, storage });
    expect(await checked).toEqual({ message: 'oops', line: 3 });
    expect(await lined).toEqual({ ops: [], line: { gag: true, edits: [{ type: 'fg', start: 0, end: 1, color: '#fff' }] } });
  });
});

describe('plainCopy', () => {
  const nested = (levels: number): Record<string, unknown> => {
    const top: Record<string, unknown> = { level: 1 };
    let at = top;
    for (let level = 2; level <= levels; level++) {
      const next: Record<string, unknown> = { level, text: `t${level}` };
      at.next = next;
      at = next;
    }
    return top;
  };

  it('keeps 20 levels of objects and leaves out the levels below', () => {
    let at = plainCopy(nested(25)) as Record<string, unknown>;
    for (let level = 1; level < 20; level++) at = at.next as Record<string, unknown>;
    expect(at.level).toBe(20);
    expect(at.text).toBe('t20');
    expect('next' in at).toBe(false);
  });

  it.each([
    ['a null member is left out', { a: null, b: 1 }, { b: 1 }],
    ['texts, numbers and booleans stay', ['x', 1.5, true], ['x', 1.5, true]],
    ['null at the top gives absent', null, undefined],
    ['a function gives absent', () => 1, undefined],
  ])('%s', (_name, value, copy) => {
    expect(plainCopy(value)).toEqual(copy);
  });

  it('keeps an array\'s length with holes where elements gave absent, and "__proto__" as a member', () => {
    const list = plainCopy([1, null, 3]) as unknown[];
    expect(list.length).toBe(3);
    expect(1 in list).toBe(false);
    const object = plainCopy(JSON.parse('{"__proto__": {"x": 1}}')) as Record<string, unknown>;
    expect(Object.getPrototypeOf(object)).toBe(null);
    expect(Object.keys(object)).toEqual(['__proto__']);
  });
});
