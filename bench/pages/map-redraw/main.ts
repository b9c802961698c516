// Mounts the real map pane on a tab-shaped object and feeds it map messages through the real
// `TabMap`; `window.mapRedraw(count, perSecond)` answers, per message, the time until the frame
// that shows it, and the longest stretch the main thread was busy.
import { flushSync, mount } from 'svelte';
import MapPane from '../../../web/components/panes/MapPane.svelte';
import { TabMap } from '../../../web/core/map/tab-map';
import { mapValue } from '../../../tests/fixtures/scenario-panes';
import { MapTab } from './map-tab.svelte';

const WALK = [1, 2, 3, 2];

const tab = new MapTab();
const side = new TabMap(tab);
mount(MapPane, { target: document.getElementById('pane')!, props: { tab, mode: 'docked', dark: true, onclose() {} } });

/** The current room's box is drawn in the accent colour once the SVG shows the move. */
const shows = (at: number) =>
  document.querySelector(`[data-testid="map-svg"] [data-vnum="${at}"] rect`)?.getAttribute('fill') === 'var(--accent)';
const frame = () => new Promise<number>((done) => requestAnimationFrame(done));

// A task queued from inside a frame callback runs once that frame's rendering is done. One channel
// for the whole run, so that the probe itself adds next to nothing to the frame it times.
const channel = new MessageChannel();
let rendered: (() => void) | null = null;
channel.port1.onmessage = () => rendered?.();
/** When the next frame's callbacks begin and when its rendering is done. */
const afterFrame = () =>
  new Promise<{ began: number; done: number }>((done) => {
    requestAnimationFrame(() => {
      const began = performance.now();
      rendered = () => done({ began, done: performance.now() });
      channel.port2.postMessage(0);
    });
  });

let longTask = 0;
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) longTask = Math.max(longTask, entry.duration);
}).observe({ type: 'longtask', buffered: true });

/** A small seeded generator, so that every run lands its messages at the same moments. */
function seeded(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state / 2 ** 31;
  };
}

interface Redraw {
  /** Message to the end of the frame that shows it, less the time the page sat idle until that frame began. */
  latencies: number[];
  /** Message to the end of that frame, the idle wait for the display's next refresh included. */
  walls: number[];
  longest: number;
}

async function mapRedraw(count: number, perSecond: number): Promise<Redraw> {
  // The messages arrive as JSON text, as GMCP hands them over.
  const texts = Array.from({ length: count }, (_, i) => JSON.stringify(mapValue(WALK[i % WALK.length], i)));
  const latencies: number[] = [];
  const walls: number[] = [];
  let longest = 0;
  longTask = 0;
  // Messages come when the game sends them, not in step with the display: each lands at a random
  // moment of its own slot (a steady 50 ms would be three frames exactly, always just after one began).
  const random = seeded(count);
  await frame();
  const start = performance.now();
  for (let i = 0; i < count; i++) {
    const due = start + ((i + random()) * 1000) / perSecond;
    await new Promise((done) => setTimeout(done, Math.max(0, due - performance.now())));
    const at = WALK[i % WALK.length];
    const t0 = performance.now();
    side.mapIn(JSON.parse(texts[i]));
    flushSync();
    const handled = performance.now() - t0;
    let idle = 0;
    let shown = await afterFrame();
    idle += Math.max(0, shown.began - t0 - handled);
    let frameWork = shown.done - shown.began;
    while (!shows(at)) {
      const before = performance.now();
      shown = await afterFrame();
      idle += Math.max(0, shown.began - before);
      frameWork += shown.done - shown.began;
    }
    longest = Math.max(longest, handled, frameWork);
    walls.push(shown.done - t0);
    latencies.push(shown.done - t0 - idle);
  }
  return { latencies, walls, longest: Math.max(longest, longTask) };
}

Object.assign(window, { mapRedraw });
