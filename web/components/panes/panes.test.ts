// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { drawMap } from '../../core/map/geometry';
import { parseRoomMap } from '../../core/map/room-map';
import { parseCombat } from '../../core/meter/combat';
import { emptyMeter, foldCombat, togglePin, type MeterState } from '../../core/meter/fold';
import MainPage from '../MainPage.svelte';
import { pageWorld } from '../page/test-world.svelte';
import MapBoard from './MapBoard.svelte';
import MapPane from './MapPane.svelte';
import MeterPane from './MeterPane.svelte';
import { settle } from '../page/page-test-support';
import { mapValue } from '../../../tests/fixtures/scenario-panes';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const fight = (rounds: Record<string, unknown>[], from: MeterState = emptyMeter()) =>
  rounds.reduce((state, raw) => foldCombat(state, parseCombat(raw)!, 'Ann'), from);
const members = (r: number) => [
  { n: 'Ann', c: 'ranger', d: r * 30, h: r * 2 },
  { n: 'Cy', c: 'cleric', d: r * 5, h: r * 20, o: r * 10 },
];

describe('in a narrow window', () => {
  it('the map and the meter never show together', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 500 });
    try {
      const world = pageWorld();
      render(MainPage, { props: { store: world.store, updates: world.updates } });
      await settle();
      await fireEvent.click(screen.getByRole('button', { name: 'Damage meter' }));
      await settle();
      expect(screen.getByRole('complementary', { name: 'Damage meter' })).toBeTruthy();
      expect(screen.getByRole('button', { name: 'Raise the meter' })).toBeTruthy();

      await fireEvent.click(screen.getByRole('button', { name: 'Room map' }));
      await settle();
      expect(screen.queryByRole('complementary', { name: 'Damage meter' })).toBeNull();
      expect(screen.getByRole('complementary', { name: 'Room map' }).classList).toContain('sheet');

      await fireEvent.click(screen.getByRole('button', { name: 'Damage meter' }));
      await settle();
      expect(screen.queryByRole('complementary', { name: 'Room map' })).toBeNull();
      expect(world.store.data.settings.mapOpen).toBe(false);
    } finally {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1024 });
    }
  });
});

describe('a window that narrows', () => {
  it.each([
    { opened: ['Room map', 'Damage meter'], stays: 'Damage meter' },
    { opened: ['Damage meter', 'Room map'], stays: 'Room map' },
  ])('with both panes open keeps the one opened last ($stays)', async ({ opened, stays }) => {
    const world = pageWorld();
    render(MainPage, { props: { store: world.store, updates: world.updates } });
    await settle();
    for (const name of opened) await fireEvent.click(screen.getByRole('button', { name }));
    await settle();
    expect(screen.getAllByRole('complementary').map((pane) => pane.getAttribute('aria-label'))).toEqual(['Room map', 'Damage meter']);
    try {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 520 });
      window.dispatchEvent(new Event('resize'));
      await settle();
      expect(screen.getAllByRole('complementary').map((pane) => pane.getAttribute('aria-label'))).toEqual([stays]);
      expect(screen.getByRole('button', { name: opened[0] }).getAttribute('aria-pressed')).toBe('false');
    } finally {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1024 });
    }
  });
});

describe('the meter pane', () => {
  const show = (meter: MeterState, sheet = false) => {
    const tab = { meter, meterSelect: vi.fn() };
    const onclose = vi.fn();
    render(MeterPane, { props: { tab, sheet, onclose } });
    return { tab, onclose };
  };

  it('says what fills it before any fight', () => {
    show(emptyMeter());
    expect(screen.getByRole('complementary').textContent).toContain('A fight fills the meter: every member of your group, round by round.');
    expect(screen.queryByTestId('meter-chip')).toBeNull();
  });

  it('shows overheal in the healing view, and a row click selects its member', async () => {
    const { tab } = show(fight([{ r: 2, m: members(2) }]));
    await fireEvent.click(screen.getByRole('tab', { name: 'Healing' }));
    const rows = screen.getAllByRole('button', { name: /Ann|Cy/ });
    expect(rows.map((row) => row.querySelector('.name')!.textContent)).toEqual(['Cy', 'Ann']);
    expect(rows[0].querySelector('.overheal')).toBeTruthy();
    expect(rows[1].querySelector('.overheal')).toBeNull();
    expect(rows[0].textContent).toContain('20/rd · 91%');
    await fireEvent.click(rows[0]);
    expect(tab.meterSelect).toHaveBeenCalledWith('Cy');
  });

  it("dims a pinned earlier fight, says 'Pinned · 1 round' and tells what was not kept", async () => {
    const earlier = togglePin(fight([{ r: 1, m: members(1), t: 'a rat' }]));
    show(fight([{ r: 1, m: [{ n: 'Ann', d: 1 }], t: 'a wolf' }], earlier));
    expect(screen.getByTestId('meter-chip').textContent).toBe('Pinned · 1 round');
    expect(document.querySelector('.shown.dim')).toBeTruthy();
    expect(screen.getByTestId('meter-breakdown').textContent).toContain('Not kept: only breakdowns already shown are pinned.');
    expect(document.querySelector('.foot')!.textContent).toContain('A rat');
    expect(document.querySelector('.foot')!.textContent).toContain('a pinned fight');
  });

  it('as a sheet, peeks until raised, and closes with Escape', async () => {
    const { onclose } = show(fight([{ r: 2, m: members(2), tp: 55 }]), true);
    const peek = screen.getByRole('button', { name: '30/rd · 86% of group · 55%' });
    expect(screen.queryByRole('tablist')).toBeNull();
    await fireEvent.click(peek);
    expect(screen.getByRole('tablist', { name: 'View' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Lower the meter' })).toBeTruthy();
    await fireEvent.keyDown(screen.getByRole('tab', { name: 'Damage' }), { key: 'Escape', bubbles: true, cancelable: true });
    expect(onclose).toHaveBeenCalledTimes(1);
  });
});

describe('the map pane', () => {
  it.each([
    ['connected', 'Waiting for the game…'],
    ['disconnected', 'Connect to see the map.'],
  ] as const)('without a map while %s says "%s"', (status, text) => {
    render(MapPane, { props: { tab: { map: null, trail: [], status }, mode: 'docked', dark: true, onclose() {} } });
    expect(screen.getByRole('complementary', { name: 'Room map' }).textContent).toContain(text);
    expect(screen.getByRole('heading').textContent).toBe('Room map');
  });

  it("names the new room a frame after the move's drawing, in the polite strip", async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    const tab = (at: number) => ({ map: parseRoomMap(mapValue(at)), trail: [], status: 'connected' as const });
    const { rerender } = render(MapPane, { props: { tab: tab(1), mode: 'docked', dark: true, onclose() {} } });
    const strip = screen.getByRole('status');
    expect(strip.getAttribute('aria-live')).toBe('polite');
    await frame();
    await frame();
    expect(strip.textContent).toContain('Room 1 · you are here');
    await rerender({ tab: tab(2) });
    // The frame that draws the move still shows the old words; the next one has the new room's.
    await frame();
    expect(strip.textContent).toContain('Room 1 · you are here');
    await frame();
    expect(strip.textContent).toContain('Room 2 · you are here');
    expect(strip.textContent).toContain('west: Room 1');
  });

  it('keeps the words apart when the strip is read as one text', async () => {
    const spoken = (element: Element) => {
      const copy = element.cloneNode(true) as Element;
      for (const hidden of copy.querySelectorAll('[aria-hidden="true"]')) hidden.remove();
      return copy.textContent!.replace(/\s+/g, ' ').trim();
    };
    const frame = () => new Promise((done) => requestAnimationFrame(done));
    render(MapPane, {
      props: { tab: { map: parseRoomMap(mapValue(1)), trail: [], status: 'connected' }, mode: 'docked', dark: true, onclose() {} },
    });
    await frame();
    await frame();
    expect(spoken(screen.getByRole('status'))).toBe(
      'Room 1 · you are here: field, outdoors, and the law keeps the peace. Safe: no fighting, a shop, a groupmate. north: Salt Marsh · east: Room 2 · south: Room 37 · west: Room 30',
    );
  });

  it("draws the zone names over the rooms, so a neighbour's box never hides one", () => {
    const drawing = drawMap(parseRoomMap(mapValue(1))!, [], 360, 360, null);
    const { container } = render(MapBoard, { props: { drawing, dark: true, grey: false, onpick() {} } });
    const names = [...container.querySelectorAll('text.zone')];
    expect(names.map((name) => name.textContent)).toContain('Salt Marsh');
    const lastRoom = [...container.querySelectorAll('g.room')].at(-1)!;
    for (const name of names) expect(lastRoom.compareDocumentPosition(name) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it('closes with Escape and from its close button', async () => {
    const onclose = vi.fn();
    render(MapPane, { props: { tab: { map: null, trail: [], status: 'connected' }, mode: 'floating', dark: false, onclose } });
    const pane = screen.getByRole('complementary', { name: 'Room map' });
    await fireEvent.keyDown(within(pane).getByRole('button', { name: 'Key' }), { key: 'Escape', bubbles: true, cancelable: true });
    await fireEvent.click(within(pane).getByRole('button', { name: 'Close the map' }));
    expect(onclose).toHaveBeenCalledTimes(2);
  });
});
