import { describe, expect, it, vi } from 'vitest';
import type { JsonValue } from '../connection/connection-types';
import { GmcpMediaPlayer, type PlayerEngine, type PlayerLibrary } from './media-player';
import type { PlayRequest, TabSoundLayerApi } from './sound-engine-api';
import type { SoundFilter } from './sound-filter';
import { SoundTooLongError } from './sound-limits';
import type { LuaSoundOp } from './media-messages';

const BYTES = Uint8Array.from([0x4f, 0x67, 0x67, 0x53]);

type Played = { how: 'effect' | 'ambience' | 'music'; request: PlayRequest };

/** A player over an engine and library that record what reaches them. */
function setup(options: { audible?: boolean; allow?: boolean; decoded?: string[]; fail?: Error; missing?: boolean } = {}) {
  const played: Played[] = [];
  const stopped: { where: 'effects' | 'layer'; filter: SoundFilter; tab?: number }[] = [];
  const gets: { name: string; address?: string }[] = [];
  const notes: { name: string; text: string; key?: string }[] = [];
  const preloaded: string[] = [];
  const events: string[] = [];
  const pending: ((bytes: Uint8Array | null) => void)[] = [];
  let hold = false;
  const decoded = new Set(options.decoded ?? []);
  const attempt = async (how: Played['how'], request: PlayRequest) => {
    if (options.fail && request.bytes.length > 0) throw options.fail;
    if (request.bytes.length === 0 && !decoded.has(request.cacheKey)) throw new Error('evicted');
    played.push({ how, request });
  };
  const layer: TabSoundLayerApi = {
    setAudible() {},
    playAmbience: (request) => attempt('ambience', request),
    playMusic: (request) => void attempt('music', request),
    stop: (filter) => void stopped.push({ where: 'layer', filter }),
    pauseMusic() {},
    resumeMusic() {},
    dispose() {},
  };
  const engine: PlayerEngine = {
    allowPlay: () => options.allow ?? true,
    audible: () => options.audible ?? true,
    hasDecoded: (key) => decoded.has(key),
    preload: async (key) => void preloaded.push(key),
    playEffect: (request) => attempt('effect', request),
    stopEffects: (filter, tab) => void stopped.push({ where: 'effects', filter, tab }),
    layer: () => layer,
    removeLayer: (tab) => void events.push(`removeLayer ${tab}`),
  };
  const library: PlayerLibrary = {
    get: (name, address) => {
      gets.push(address === undefined ? { name } : { name, address });
      if (hold) return new Promise((take) => pending.push(take));
      return Promise.resolve(options.missing ? null : BYTES);
    },
    cacheKey: (name) => `Dark Realm/${name}`,
    reset: () => void events.push('library reset'),
    once: (name, text, key) => void notes.push({ name, text, key }),
    dispose: () => void events.push('library dispose'),
  };
  const player = new GmcpMediaPlayer(() => 7, library, engine);
  return { player, played, stopped, gets, notes, preloaded, events, pending, holdLibrary: () => (hold = true) };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

describe('Client.Media.Play', () => {
  it.each<{ case: string; value: JsonValue; want: Partial<PlayRequest> & { how: Played['how'] } }>([
    {
      case: 'a bare name plays an effect once at half volume',
      value: { name: 'bell.ogg' },
      want: { how: 'effect', volume: 0.5, loops: 1, continue: true },
    },
    { case: 'volume 150 is full', value: { name: 'a.ogg', volume: 150 }, want: { how: 'effect', volume: 1 } },
    { case: 'volume -5 is silent', value: { name: 'a.ogg', volume: -5 }, want: { how: 'effect', volume: 0 } },
    { case: 'a text volume counts as absent', value: { name: 'a.ogg', volume: '80' }, want: { how: 'effect', volume: 0.5 } },
    { case: 'music', value: { name: 'a.ogg', type: 'music', loops: -1 }, want: { how: 'music', loops: -1 } },
    {
      case: 'the AMBIENCE tag wins over the music type',
      value: { name: 'a.ogg', type: 'music', tag: 'AMBIENCE' },
      want: { how: 'ambience', tag: 'AMBIENCE' },
    },
    { case: 'continue as a text counts as true', value: { name: 'a.ogg', continue: 'no' }, want: { how: 'effect', continue: true } },
    { case: 'continue false', value: { name: 'a.ogg', type: 'music', continue: false }, want: { how: 'music', continue: false } },
    {
      case: 'numbers and texts carried, empty and non-finite ones left out',
      value: { name: 'a.ogg', key: 'k', tag: '', fadein: 200, fadeout: null, start: 1500, priority: 70 },
      want: { how: 'effect', key: 'k', fadein: 200, start: 1500, priority: 70 },
    },
  ])('$case', async ({ value, want }) => {
    const world = setup();
    expect(world.player.gmcp('Client.Media.Play', value)).toBe(true);
    await settle();
    const { how, ...fields } = want;
    expect(world.played).toHaveLength(1);
    expect(world.played[0].how).toBe(how);
    const name = (value as { name: string }).name;
    expect(world.played[0].request).toMatchObject({ ...fields, bytes: BYTES, cacheKey: `Dark Realm/${name}` });
    for (const absent of ['tag', 'fadeout'] as const) if (!(absent in fields)) expect(world.played[0].request).not.toHaveProperty(absent);
  });

  it.each([
    { case: 'a base with "/"', base: 'https://h/snd/', name: 'weather/rain.ogg', address: 'https://h/snd/weather/rain.ogg' },
    { case: 'a base without "/"', base: 'https://h/snd', name: 'rain.ogg', address: 'https://h/snd/rain.ogg' },
  ])('after Default with $case the name is joined as it stands', async ({ base, name, address }) => {
    const world = setup();
    world.player.gmcp('Client.Media.Default', { url: base });
    world.player.gmcp('Client.Media.Play', { name });
    await settle();
    expect(world.gets).toEqual([{ name, address }]);
  });

  it("a message's own url is the base for that message only", async () => {
    const world = setup();
    world.player.gmcp('Client.Media.Default', { url: 'https://h/snd/' });
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg', url: 'https://cdn.h/x' });
    world.player.gmcp('Client.Media.Play', { name: 'b.ogg' });
    await settle();
    expect(world.gets).toEqual([
      { name: 'a.ogg', address: 'https://cdn.h/x/a.ogg' },
      { name: 'b.ogg', address: 'https://h/snd/b.ogg' },
    ]);
  });

  it('a reset forgets the base; a Default without url clears it', async () => {
    const world = setup();
    world.player.gmcp('Client.Media.Default', { url: 'https://h/' });
    world.player.reset();
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg' });
    world.player.gmcp('Client.Media.Default', { url: 'https://h/' });
    world.player.gmcp('Client.Media.Default', {});
    world.player.gmcp('Client.Media.Play', { name: 'b.ogg' });
    await settle();
    expect(world.gets).toEqual([{ name: 'a.ogg' }, { name: 'b.ogg' }]);
    expect(world.events).toEqual(['library reset']);
  });

  it.each<{ case: string; setup: Parameters<typeof setup>[0]; value: JsonValue }>([
    { case: 'without a name', setup: {}, value: { volume: 50 } },
    { case: 'over the start limit', setup: { allow: false }, value: { name: 'a.ogg' } },
    { case: 'an effect while quiet in the background', setup: { audible: false }, value: { name: 'a.ogg' } },
  ])('drops a Play $case without a word', async ({ setup: given, value }) => {
    const world = setup(given);
    world.player.gmcp('Client.Media.Play', value);
    await settle();
    expect(world.gets).toEqual([]);
    expect(world.notes).toEqual([]);
  });

  it('ambience and music still start while quiet in the background', async () => {
    const world = setup({ audible: false });
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg', tag: 'ambience' });
    world.player.gmcp('Client.Media.Play', { name: 'b.ogg', type: 'music' });
    await settle();
    expect(world.played.map((p) => p.how)).toEqual(['ambience', 'music']);
  });

  it('plays a decoded sound without the library; music always fetches its bytes', async () => {
    const world = setup({ decoded: ['Dark Realm/a.ogg'] });
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg' });
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg', type: 'music' });
    await settle();
    expect(world.played.map((p) => [p.how, p.request.bytes.length])).toEqual([
      ['effect', 0],
      ['music', 4],
    ]);
    expect(world.gets).toEqual([{ name: 'a.ogg' }]);
  });

  it('a decoded sound gone from the cache is fetched again', async () => {
    const world = setup();
    const player = new GmcpMediaPlayer(() => 7, { ...libraryOf(world) }, { ...engineOf(world), hasDecoded: () => true });
    player.play({ channel: 'effects', name: 'a.ogg', volume: 1, loops: 1 });
    await settle();
    expect(world.gets).toEqual([{ name: 'a.ogg' }]);
    expect(world.played.map((p) => p.request.bytes.length)).toEqual([4]);
  });

  it.each([
    { case: 'too long', fail: new SoundTooLongError(), reason: "it's too long for a sound effect (keep those under about 100 seconds)" },
    { case: 'not decodable', fail: new Error('EncodingError: Unable to decode audio data'), reason: "it isn't a sound this app can play" },
  ])('a sound that is $case is noted under its reason', async ({ fail, reason }) => {
    const world = setup({ fail });
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg' });
    await settle();
    expect(world.notes).toEqual([{ name: 'a.ogg', text: `Sound "a.ogg" couldn't be played: ${reason}.`, key: `play:${reason}` }]);
  });

  it('after the tab closed a late answer of the library plays nothing', async () => {
    const world = setup();
    world.holdLibrary();
    world.player.gmcp('Client.Media.Play', { name: 'a.ogg' });
    world.player.gmcp('Client.Media.Load', { name: 'b.ogg' });
    await settle();
    world.player.dispose();
    for (const take of world.pending) take(BYTES);
    await settle();
    expect(world.played).toEqual([]);
    expect(world.preloaded).toEqual([]);
    expect(world.events).toEqual(['library dispose', 'removeLayer 7']);
    world.player.gmcp('Client.Media.Play', { name: 'c.ogg' });
    world.player.stop({});
    await settle();
    expect(world.gets).toHaveLength(2);
    expect(world.stopped).toEqual([]);
  });
});

// The recording parts of a world, for a player built with one of them changed.
function libraryOf(world: ReturnType<typeof setup>): PlayerLibrary {
  return {
    get: async (name, address) => {
      world.gets.push(address === undefined ? { name } : { name, address });
      return BYTES;
    },
    cacheKey: (name) => `Dark Realm/${name}`,
    reset() {},
    once: (name, text, key) => void world.notes.push({ name, text, key }),
    dispose() {},
  };
}

function engineOf(world: ReturnType<typeof setup>): PlayerEngine {
  return {
    allowPlay: () => true,
    audible: () => true,
    hasDecoded: () => false,
    preload: async () => {},
    playEffect: async (request) => {
      if (request.bytes.length === 0) throw new Error('evicted');
      world.played.push({ how: 'effect', request });
    },
    stopEffects() {},
    layer: () => null,
    removeLayer() {},
  };
}

describe('Client.Media.Load', () => {
  it('preloads what is not decoded yet and plays nothing', async () => {
    const world = setup({ decoded: ['Dark Realm/old.ogg'] });
    world.player.gmcp('Client.Media.Default', { url: 'https://h/' });
    world.player.gmcp('Client.Media.Load', { name: 'new.ogg' });
    world.player.gmcp('Client.Media.Load', { name: 'old.ogg' });
    world.player.gmcp('Client.Media.Load', { name: '' });
    await settle();
    expect(world.gets).toEqual([{ name: 'new.ogg', address: 'https://h/new.ogg' }]);
    expect(world.preloaded).toEqual(['Dark Realm/new.ogg']);
    expect(world.played).toEqual([]);
  });
});

describe('Client.Media.Stop', () => {
  it.each<{ case: string; value: JsonValue; effects: SoundFilter | null; layer: SoundFilter | null }>([
    { case: 'an empty value stops everything', value: {}, effects: {}, layer: {} },
    { case: 'not an object counts as empty', value: 'x', effects: {}, layer: {} },
    {
      case: 'type sound stops effects only',
      value: { type: 'sound', name: 'a.ogg' },
      effects: { channel: 'effects', name: 'a.ogg' },
      layer: null,
    },
    { case: 'type music', value: { type: 'music', fadeout: 500 }, effects: null, layer: { channel: 'music', fadeout: 500 } },
    { case: 'the ambience tag', value: { tag: 'Ambience' }, effects: null, layer: { channel: 'ambience', tag: 'Ambience' } },
    {
      case: 'key and priority on every channel',
      value: { key: 'k', priority: 40, name: '' },
      effects: { key: 'k', priority: 40 },
      layer: { key: 'k', priority: 40 },
    },
  ])('$case', ({ value, effects, layer }) => {
    const world = setup();
    world.player.gmcp('Client.Media.Stop', value);
    expect(world.stopped).toEqual([
      ...(effects ? [{ where: 'effects', filter: effects, tab: 7 }] : []),
      ...(layer ? [{ where: 'layer', filter: layer }] : []),
    ]);
  });

  it('stops the effects and answers, without throwing, when the tab layer cannot be made', () => {
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    const world = setup();
    const player = new GmcpMediaPlayer(() => 7, libraryOf(world), {
      ...engineOf(world),
      stopEffects: (filter, tab) => void world.stopped.push({ where: 'effects', filter, tab }),
      layer: () => {
        throw new Error('no audio context');
      },
    });
    expect(player.gmcp('Client.Media.Stop', {})).toBe(true);
    expect(world.stopped).toEqual([{ where: 'effects', filter: {}, tab: 7 }]);
    expect(failed).toHaveBeenCalledOnce();
    failed.mockRestore();
  });

  it('answers true for every Client.Media package and false for the rest', () => {
    const world = setup();
    expect(world.player.gmcp('Client.Media.Unknown', 1)).toBe(true);
    expect(world.player.gmcp('Client.Mediator', {})).toBe(true);
    expect(world.player.gmcp('Char.Vitals', {})).toBe(false);
    expect(world.stopped).toEqual([]);
  });
});

describe('Lua sounds', () => {
  const op = (kind: LuaSoundOp['kind'], fields: Record<string, JsonValue> = {}): LuaSoundOp => ({
    op: 'sound',
    kind,
    name: '',
    continue: true,
    ...fields,
  });

  it.each<{ case: string; op: LuaSoundOp; stopped: { where: string; filter: SoundFilter }[] }>([
    {
      case: 'a bare stopSounds stops effects and ambience, not music',
      op: op('stopsound', { fadeout: 100 }),
      stopped: [
        { where: 'effects', filter: { channel: 'effects', fadeout: 100 } },
        { where: 'layer', filter: { channel: 'ambience', fadeout: 100 } },
      ],
    },
    {
      case: 'stopSounds by key stops effects of that key',
      op: op('stopsound', { key: 'k' }),
      stopped: [{ where: 'effects', filter: { channel: 'effects', key: 'k' } }],
    },
    {
      case: 'stopSounds of the ambience tag',
      op: op('stopsound', { tag: 'ambience' }),
      stopped: [{ where: 'layer', filter: { channel: 'ambience', tag: 'ambience' } }],
    },
    {
      case: 'stopMusic',
      op: op('stopmusic', { name: 'm.ogg' }),
      stopped: [{ where: 'layer', filter: { channel: 'music', name: 'm.ogg' } }],
    },
  ])('$case', ({ op: given, stopped }) => {
    const world = setup();
    world.player.lua(given);
    expect(world.stopped.map(({ where, filter }) => ({ where, filter }))).toEqual(stopped);
  });

  it('a play with a url downloads exactly that address, ignoring the base', async () => {
    const world = setup();
    world.player.gmcp('Client.Media.Default', { url: 'https://h/snd/' });
    world.player.lua(op('sound', { name: 'a.ogg', url: 'https://h/exact.ogg', volume: 20 }));
    world.player.lua(op('music', { name: 'm.ogg', loops: -1, key: '', continue: false }));
    world.player.lua(op('sound'));
    await settle();
    expect(world.gets).toEqual([
      { name: 'a.ogg', address: 'https://h/exact.ogg' },
      { name: 'm.ogg', address: 'https://h/snd/m.ogg' },
    ]);
    expect(world.played.map((p) => [p.how, p.request.volume, p.request.loops, p.request.continue, p.request.key])).toEqual([
      ['effect', 0.2, 1, true, undefined],
      ['music', 0.5, -1, false, undefined],
    ]);
  });
});
