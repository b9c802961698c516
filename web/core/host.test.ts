import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeSlices } from '../../tests/fixtures/slice-fakes';
import { Channel, invoke, testing } from './host';

describe('ordered event channel', () => {
  it.each([
    { arrivals: [0, 1, 2], delivered: [0, 1, 2] },
    { arrivals: [1, 0, 2], delivered: [0, 1, 2] },
    { arrivals: [2, 1, 0], delivered: [0, 1, 2] },
    { arrivals: [0, 0, 1], delivered: [0, 1] },
  ])('arrivals $arrivals reach the handler as $delivered', ({ arrivals, delivered }) => {
    const seen: number[] = [];
    const channel = new Channel<number>((n) => seen.push(n));
    for (const index of arrivals) channel.receive(index, index);
    expect(seen).toEqual(delivered);
  });

  it('ends at the end marker whether it comes before or after the last message', () => {
    const before = new Channel<number>(() => {});
    before.receive(0, 0);
    before.end(2);
    expect(before.ended).toBe(false);
    before.receive(1, 1);
    expect(before.ended).toBe(true);

    const after = new Channel<number>(() => {});
    after.receive(0, 0);
    after.end(1);
    expect(after.ended).toBe(true);
  });

  it('keeps delivering after a handler throws', () => {
    const seen: number[] = [];
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const channel = new Channel<number>((n) => {
      seen.push(n);
      if (n === 0) throw new Error('boom');
    });
    channel.receive(1, 1);
    channel.receive(0, 0);
    expect(seen).toEqual([0, 1]);
    expect(errors).toHaveBeenCalledOnce();
    errors.mockRestore();
  });
});

describe('host push batches', () => {
  const u32 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255, n >>> 24];
  const NONE = u32(0xffffffff);
  const part = (bytes: number[] | null) => (bytes === null ? NONE : [...u32(bytes.length), ...bytes]);
  const entry = (channel: number, index: number, json: string | null, data: number[] | null) => [
    ...u32(channel),
    ...u32(index),
    ...part(json === null ? null : [...new TextEncoder().encode(json)]),
    ...part(data),
  ];

  it('hands each entry to its channel with its bytes, skips unknown channels and ends at the marker', async () => {
    const seen: unknown[] = [];
    const channel = new Channel<Record<string, unknown>>((m) => seen.push(m));
    const other = new Channel<Record<string, unknown>>((m) => seen.push(['other', m]));
    const batch = Uint8Array.from([
      ...entry(channel.id, 1, '{"event":"close","data":"gone é"}', null),
      ...entry(999, 0, '{"event":"open"}', null),
      ...entry(channel.id, 0, '{"event":"data"}', [104, 0, 255]),
      ...entry(other.id, 0, null, null),
      ...entry(channel.id, 2, null, null),
    ]);
    await testing.deliver(batch);
    expect(seen).toEqual([
      { event: 'data', data: Uint8Array.of(104, 0, 255) },
      { event: 'close', data: 'gone é' },
    ]);
    expect(channel.ended).toBe(true);
    expect(other.ended).toBe(true);
  });

  it('hands batches over in slices, keeps one order across channels, and settles each once it is handled', async () => {
    const fake = fakeSlices(4);
    const seen: string[] = [];
    // Each message costs 1 ms of the fake clock as its handler runs.
    const handler = (name: string) => (m: Record<string, unknown>) => {
      seen.push(`${name} ${m.n}`);
      fake.job([], '', 1)();
    };
    const game = new Channel<Record<string, unknown>>(handler('game'));
    const other = new Channel<Record<string, unknown>>(handler('other'));
    const batch = (from: number) =>
      Uint8Array.from(
        [0, 1, 2].flatMap((i) => [
          ...entry(game.id, from + i, `{"n":${from + i}}`, null),
          ...entry(other.id, from + i, `{"n":${from + i}}`, null),
        ]),
      );
    const taken: number[] = [];
    void testing.deliver(batch(0), fake.queue).then(() => taken.push(0));
    void testing.deliver(batch(3), fake.queue).then(() => taken.push(3));
    expect(seen).toEqual([]);
    const slices: string[][] = [];
    while (fake.task()) {
      slices.push(seen.splice(0));
      await Promise.resolve();
      slices.push(taken.map((n) => `taken ${n}`));
      taken.length = 0;
    }
    expect(slices).toEqual([
      ['game 0', 'other 0', 'game 1', 'other 1'],
      [],
      ['game 2', 'other 2', 'game 3', 'other 3'],
      ['taken 0'],
      ['game 4', 'other 4', 'game 5', 'other 5'],
      [],
      [],
      ['taken 3'],
    ]);
  });
});

describe('byte answers', () => {
  afterEach(() => vi.unstubAllGlobals());

  /** A fetch whose answer the test gives, recording the address each call used. */
  function fakeFetch() {
    const calls: { url: string; body: unknown; answer: (response: Response) => void }[] = [];
    vi.stubGlobal(
      'fetch',
      (url: string, init?: RequestInit) => new Promise<Response>((answer) => calls.push({ url, body: init?.body, answer })),
    );
    return calls;
  }
  const numberOf = (url: string) => Number(new URL(url, 'quillmere://app').searchParams.get('answer'));
  const settled = () => new Promise((r) => setTimeout(r, 0));

  it.each(['before', 'after'])('takes the bytes that arrive %s the empty answer', async (when) => {
    const calls = fakeFetch();
    const result = invoke<Uint8Array>('sound_read', { folder: 'Dovetide', name: 'rain.ogg' });
    await settled();
    expect(calls[0].url).toMatch(/^\/__qm\/ipc\/sound_read\?answer=\d+$/);
    const number = numberOf(calls[0].url);
    if (when === 'before') testing.takeBytes(number, Uint8Array.of(79, 103));
    calls[0].answer(new Response(null, { status: 204 }));
    await settled();
    if (when === 'after') testing.takeBytes(number, Uint8Array.of(79, 103));
    expect(await result).toEqual(Uint8Array.of(79, 103));
  });

  it("reads a loaded document from its bytes, and saves and appends a log's text through the scheme", async () => {
    const calls = fakeFetch();
    const loaded = invoke('profiles_load');
    await settled();
    expect(calls[0].url).toMatch(/^\/__qm\/ipc\/profiles_load\?answer=\d+$/);
    testing.takeBytes(numberOf(calls[0].url), new TextEncoder().encode('{\n    "name": "Dovetide é"\n  }'));
    calls[0].answer(new Response(null, { status: 204 }));
    expect(await loaded).toEqual({ name: 'Dovetide é' });

    const saved = invoke('profiles_save', { data: { name: 'x' } });
    await settled();
    expect(calls[1].url).toBe('/__qm/ipc/profiles_save');
    calls[1].answer(new Response('null', { status: 200 }));
    expect(await saved).toBeNull();

    const appended = invoke('log_append', { file: 'Dovetide.txt', text: 'The orc "hits"\r\n' });
    await settled();
    expect(calls[2].url).toBe('/__qm/ipc/log_append');
    expect(JSON.parse(calls[2].body as string)).toEqual({ file: 'Dovetide.txt', text: 'The orc "hits"\r\n' });
    calls[2].answer(new Response('null', { status: 200 }));
    expect(await appended).toBeNull();
  });

  it('rejects with the host text, and drops bytes that no call awaits', async () => {
    const calls = fakeFetch();
    const first = invoke('sound_fetch', { folder: 'Dovetide', name: 'x.ogg', url: 'http://a/x.ogg', mudHost: 'a' });
    const second = invoke('sound_read', { folder: 'Dovetide', name: 'y.ogg' });
    await settled();
    expect(numberOf(calls[0].url)).not.toBe(numberOf(calls[1].url));
    calls[0].answer(new Response('sound downloads must use https://', { status: 500 }));
    await expect(first).rejects.toBe('sound downloads must use https://');
    testing.takeBytes(numberOf(calls[0].url), Uint8Array.of(1));
    calls[1].answer(new Response('{}', { status: 200 }));
    await expect(second).rejects.toBe('the host answered without its bytes');

    const third = invoke('sound_read', { folder: 'Dovetide', name: 'z.ogg' });
    await settled();
    testing.takeBytes(numberOf(calls[2].url), null);
    calls[2].answer(new Response(null, { status: 204 }));
    await expect(third).rejects.toBe('the bytes of the answer were lost on their way to the page');
  });
});
