import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MAP_SUPPORT } from '../map/tab-map';
import { METER_SUPPORT, WATCH_PACKAGE } from '../meter/tab-meter';
import { builtInProfile } from '../profiles/profiles';
import { gmcpSent, settle, tabWorld } from '../tab/tab-test-support';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

const [IAC, WILL, GMCP] = [255, 251, 201];

/** A tab of the built-in game (over the test's link) that has negotiated GMCP. */
async function gameTab(settings: { mapOpen?: boolean; meter?: boolean } = {}) {
  const world = tabWorld();
  Object.assign(world.store.data.settings, { mapOpen: true, meter: true, ...settings });
  const profile = { ...builtInProfile(), connection: world.profile.connection };
  world.store.data.profiles.push(profile);
  const { tab } = world.open(null, profile.id);
  tab.connect();
  await settle();
  world.link().open();
  world.link().receive(Uint8Array.of(IAC, WILL, GMCP));
  await settle();
  const sent = () => gmcpSent(world.link().bytes());
  return { world, tab, sent };
}

const rooms = [1, 2, 3].map((i) => ({ i, x: i - 1, y: 0, s: 1, n: `Room ${i}` }));

describe("a game tab's map", () => {
  it('walks 1, 2, 3, 2 to the trail [1, 3], and the map goes when the tab disconnects', async () => {
    const { tab } = await gameTab();
    for (const at of [1, 2, 3, 2]) tab.mapSide.mapIn({ at, z: 'Dovetide', rm: rooms });
    expect(tab.map?.at).toBe(2);
    expect(tab.trail).toEqual([1, 3]);
    tab.disconnect();
    await settle();
    expect([tab.map, tab.trail, tab.mapListed]).toEqual([null, [], false]);
  });

  it('withdraws the map when the pane closes, dropping it, and announces it again when it opens', async () => {
    const { world, tab, sent } = await gameTab();
    tab.mapSide.mapIn({ at: 1, rm: rooms });
    world.store.toggleMap();
    expect(sent().at(-1)).toBe(`Core.Supports.Remove ${JSON.stringify([MAP_SUPPORT])}`);
    expect([tab.map, tab.mapListed]).toEqual([null, false]);
    world.store.toggleMap();
    expect(sent().at(-1)).toBe(`Core.Supports.Add ${JSON.stringify([MAP_SUPPORT])}`);
    expect(tab.mapListed).toBe(true);
    const count = sent().length;
    tab.refreshMap();
    expect(sent()).toHaveLength(count);
  });

  it('sends nothing while disconnected', async () => {
    const { world, tab } = await gameTab();
    tab.disconnect();
    await settle();
    const count = world.link().sent.length;
    world.store.toggleMap();
    expect(world.link().sent).toHaveLength(count);
    expect(tab.mapListed).toBe(false);
  });
});

describe("a game tab's meter", () => {
  const fightRound = (r: number, extra: Record<string, unknown> = {}) => ({
    r,
    m: [
      { n: 'Ann', d: r * 5 },
      { n: 'Cy', d: r },
    ],
    ...extra,
  });

  it('asks the server to watch a picked member, once', async () => {
    const { tab, sent } = await gameTab();
    tab.meterSide.meterIn(fightRound(1, { w: 'Ann', src: {} }));
    tab.meterSelect('cy');
    expect(sent().at(-1)).toBe(`${WATCH_PACKAGE} {"n":"Cy"}`);
    expect(tab.meter.waiting).toBe('Cy');
    const count = sent().length;
    tab.meterSelect('Ann');
    expect(tab.meter.live!.sel).toBe('Ann');
    expect(sent().filter((message) => message.startsWith(WATCH_PACKAGE))).toHaveLength(1);
    expect(sent()).toHaveLength(count);
  });

  it('keeps the last fight over a disconnect, where a pick asks nothing and waits for nothing', async () => {
    const { tab, sent } = await gameTab();
    tab.meterSide.meterIn(fightRound(3));
    tab.disconnect();
    await settle();
    expect(tab.meterListed).toBe(false);
    expect(tab.meter.live!.round).toBe(3);
    tab.meterSelect('Cy');
    expect(tab.meter).toMatchObject({ waiting: null, live: { sel: 'Cy' } });
    expect(sent().some((message) => message.startsWith(WATCH_PACKAGE))).toBe(false);
  });

  it('empties the meter and withdraws it when the setting goes off, and announces it when back on', async () => {
    const { world, tab, sent } = await gameTab();
    tab.meterSide.meterIn(fightRound(1));
    world.store.data.settings.meter = false;
    world.store.meterChanged();
    expect(tab.meter).toEqual({ live: null, pinned: null, waiting: null });
    expect(sent().at(-1)).toBe(`Core.Supports.Remove ${JSON.stringify([METER_SUPPORT])}`);
    world.store.data.settings.meter = true;
    world.store.meterChanged();
    expect(sent().at(-1)).toBe(`Core.Supports.Add ${JSON.stringify([METER_SUPPORT])}`);
  });

  it('drops a malformed round and keeps the meter as it was', async () => {
    const { tab } = await gameTab();
    tab.meterSide.meterIn(fightRound(2));
    const before = tab.meter;
    tab.meterSide.meterIn({ r: 3, m: [{ n: 'Ann', d: 'lots' }] });
    expect(tab.meter).toBe(before);
  });
});
