import { describe, expect, it, vi } from 'vitest';
import type { ConnectionStatus, JsonValue } from '../connection/connection-types';
import { builtInProfile, newProfile, type MudProfile } from '../profiles/profiles';
import type { BackdropModule, BackdropRoom, BackgroundLayerApi } from './backdrop-types';
import { BACKGROUND_SUPPORT, backdropRoom, TabBackdrop, type BackdropHost } from './tab-backdrop';

const settle = () => new Promise((done) => setTimeout(done, 0));

/** A tab of the built-in game, 80 columns, connected, with a mounted output; and a recording layer. */
function world(options: { profile?: MudProfile; failLoads?: number; failCreate?: boolean } = {}) {
  const calls: string[] = [];
  const supports: string[][] = [];
  const host: BackdropHost & {
    status: ConnectionStatus;
    store: { zoneBackgrounds: boolean };
    connection: { size: { cols: number; rows: number } };
  } = {
    profileId: 'p',
    status: 'connected',
    store: { lookup: () => ({ profile: options.profile ?? builtInProfile() }), zoneBackgrounds: true },
    connection: { size: { cols: 80, rows: 24 } },
    bgListed: false,
    session: { addSupports: (list) => void supports.push([...list]) },
  };
  let failLoads = options.failLoads ?? 0;
  let loads = 0;
  let layers = 0;
  const module: BackdropModule<string> = {
    createLayer(el, opts) {
      const n = ++layers;
      calls.push(`create ${n} on ${el} still=${opts.still} font=${opts.font()}`);
      if (options.failCreate) throw new Error('no 2D canvas');
      const layer: BackgroundLayerApi = {
        sky: (...args) => void calls.push(`sky ${JSON.stringify(args)}`),
        dream: (...args) => void calls.push(`dream ${JSON.stringify(args)}`),
        roomIn: (room: BackdropRoom) => void calls.push(`room ${room.area}:${room.vnum} ${room.how}`),
        quit: () => void calls.push('quit'),
        destroy: () => void calls.push(`destroy ${n}`),
      };
      return layer;
    },
  };
  let output: { backdrop: string; fontFamily: string } | null = { backdrop: 'zone', fontFamily: 'Mono' };
  const side = new TabBackdrop<string>(host, {
    load: async () => {
      loads += 1;
      if (failLoads-- > 0) throw new Error('offline');
      return module;
    },
    output: () => output,
    still: () => false,
  });
  return {
    host,
    side,
    calls,
    supports,
    loads: () => loads,
    unmount: () => (output = null),
    room: async (value: JsonValue) => {
      side.background('Room', value);
      await settle();
    },
  };
}

const ROOM = { area: 'dovetide', vnum: 3001, title: 'Market' };

describe('backdropRoom', () => {
  it.each([
    [
      'a full room',
      { ...ROOM, how: 'magic', out: false, water: true, deep: true },
      { ...ROOM, how: 'magic', out: false, water: true, deep: true },
    ],
    ['defaults', { area: 'a', vnum: 1 }, { area: 'a', vnum: 1, title: '', how: 'walk', out: true, water: false, deep: false }],
    [
      'flags only count as booleans',
      { area: 'a', vnum: 1, title: 5, how: 3, out: 0, water: 1, deep: 'yes' },
      { area: 'a', vnum: 1, title: '', how: 'walk', out: true, water: false, deep: false },
    ],
    ['an area that is not a string', { area: 3, vnum: 1 }, null],
    ['a room number that is not a number', { area: 'a', vnum: '1' }, null],
  ])('%s', (_, value, room) => {
    expect(backdropRoom(value as never)).toEqual(room);
  });
});

describe('TabBackdrop', () => {
  it('loads the module once, starts with Sky, Dream and the room as a login, then feeds each message', async () => {
    const w = world();
    w.side.background('Sky', { hour: '7', sun: 'dawn', sky: 'rain', snow: 'true' });
    w.side.background('Dream', { type: 'fever', strength: '2' });
    expect(w.calls).toEqual([]);
    await w.room(ROOM);
    await w.room({ ...ROOM, vnum: 3002 });
    w.side.background('Sky', { hour: 8, sun: 'day', sky: 'rain', snow: true });
    w.side.background('Dream', { type: 'none', strength: 'lots' });
    expect(w.calls).toEqual([
      'create 1 on zone still=false font=Mono',
      'sky [7,"dawn","rain",false]',
      'dream ["fever",2]',
      'room dovetide:3001 login',
      'room dovetide:3002 walk',
      'sky [8,"day","rain",true]',
      'dream ["none",null]',
    ]);
    expect(w.loads()).toBe(1);
  });

  it('ignores values that are not objects, unknown kinds and rooms that fail their checks', async () => {
    const w = world();
    for (const [kind, value] of [
      ['Sky', 'dusk'],
      ['Sky', [1]],
      ['Dream', null],
      ['Weather', { sky: 'rain' }],
      ['Room', { area: 'x' }],
      ['Room', 5],
    ] as [string, JsonValue][])
      w.side.background(kind, value);
    await settle();
    expect(w.side.bgSky).toBeNull();
    expect(w.side.bgRoom).toBeNull();
    expect(w.calls).toEqual([]);
  });

  it.each([
    ['not at 75 columns', (w: ReturnType<typeof world>) => (w.host.connection.size.cols = 75), false],
    ['at 76 columns', (w: ReturnType<typeof world>) => (w.host.connection.size.cols = 76), true],
    ['not with the setting off or a light theme', (w: ReturnType<typeof world>) => (w.host.store.zoneBackgrounds = false), false],
    ['not without an output view', (w: ReturnType<typeof world>) => w.unmount(), false],
  ])('is wanted %s', async (_, change, wanted) => {
    const w = world();
    change(w);
    await w.room(ROOM);
    expect(w.side.backgroundWanted).toBe(wanted);
    expect(w.side.bg !== null).toBe(wanted);
  });

  it('is not here for another MUD', () => {
    expect(world({ profile: newProfile() }).side.backgroundsHere).toBe(false);
  });

  it('starts when the terminal widens to 76 columns, and goes at 75, the setting off or a light theme', async () => {
    const w = world();
    w.host.connection.size.cols = 75;
    await w.room(ROOM);
    expect(w.side.bg).toBeNull();
    w.host.connection.size.cols = 76;
    w.side.refreshBackground();
    await settle();
    expect(w.side.bg).not.toBeNull();
    w.host.connection.size.cols = 75;
    w.side.refreshBackground();
    expect(w.side.bg).toBeNull();
    w.host.connection.size.cols = 100;
    w.side.refreshBackground();
    w.host.store.zoneBackgrounds = false;
    w.side.refreshBackground();
    expect(w.calls.filter((call) => call.startsWith('create') || call.startsWith('destroy'))).toEqual([
      'create 1 on zone still=false font=Mono',
      'destroy 1',
      'create 2 on zone still=false font=Mono',
      'destroy 2',
    ]);
  });

  it('announces the package once on a connected tab where backdrops are shown', () => {
    const w = world();
    w.host.status = 'connecting';
    w.side.refreshBackground();
    expect(w.supports).toEqual([]);
    w.host.status = 'connected';
    w.side.refreshBackground();
    w.side.refreshBackground();
    expect(w.supports).toEqual([[BACKGROUND_SUPPORT]]);
    expect(w.host.bgListed).toBe(true);
  });

  it('tries a failed load again on the next refresh', async () => {
    const w = world({ failLoads: 1 });
    await w.room(ROOM);
    expect(w.side.bg).toBeNull();
    w.side.refreshBackground();
    await settle();
    expect(w.loads()).toBe(2);
    expect(w.side.bg).not.toBeNull();
  });

  it('goes without a layer that cannot be made, whichever message finds it so, and tries no more', async () => {
    const failed = vi.spyOn(console, 'error').mockImplementation(() => {});
    const w = world({ failCreate: true });
    await w.room(ROOM);
    expect(() => w.side.background('Room', { ...ROOM, vnum: 3002 })).not.toThrow();
    w.side.refreshBackground();
    expect([w.side.bg, w.calls]).toEqual([null, ['create 1 on zone still=false font=Mono']]);
    expect(failed).toHaveBeenCalledOnce();
    failed.mockRestore();
  });

  it('on a disconnect fades to the bare sky and keeps the layer; closing the tab destroys it', async () => {
    const w = world();
    await w.room(ROOM);
    w.side.quit();
    expect(w.side.bgRoom).toBeNull();
    w.side.refreshBackground();
    expect(w.calls.slice(-1)).toEqual(['quit']);
    w.side.dropBackground();
    expect(w.calls.slice(-1)).toEqual(['destroy 1']);
  });

  it('makes no layer when the tab closed while the module loaded', async () => {
    const w = world();
    w.side.background('Room', ROOM);
    w.side.dropBackground();
    await settle();
    expect(w.calls).toEqual([]);
  });
});
