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

const strip = () => document.querySelector('[data-testid="map-strip"]')?.textContent ?? '';
const frame = () => new Promise<number>((done) => requestAnimationFrame(done));
/**
 * When the next frame's callbacks begin and when its rendering is done (a task queued from inside
 * a frame callback runs once that frame's rendering is done).
 */
const afterFrame = () =>
  new Promise<{ began: number; done: number }>((done) => {
    requestAnimationFrame(() => {
      const began = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done({ began, done: performance.now() });
      channel.port2.postMessage(0);
    });
  });

let longTask = 0;
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) longTask = Math.max(longTask, entry.duration);
}).observe({ type: 'longtask', buffered: true });

interface Redraw {
  /** Message to the end of the frame that shows it. */
  latencies: number[];
  /** The same without the idle wait for that frame to begin: the handling and the frame's own work. */
  work: number[];
  longest: number;
}

async function mapRedraw(count: number, perSecond: number): Promise<Redraw> {
  // The messages arrive as JSON text, as GMCP hands them over.
  const texts = Array.from({ length: count }, (_, i) => JSON.stringify(mapValue(WALK[i % WALK.length], i)));
  const latencies: number[] = [];
  const work: number[] = [];
  let longest = 0;
  longTask = 0;
  await frame();
  const start = performance.now();
  for (let i = 0; i < count; i++) {
    const due = start + (i * 1000) / perSecond;
    await new Promise((done) => setTimeout(done, Math.max(0, due - performance.now())));
    const at = WALK[i % WALK.length];
    const t0 = performance.now();
    side.mapIn(JSON.parse(texts[i]));
    flushSync();
    const handled = performance.now() - t0;
    let frameWork = 0;
    let shown = await afterFrame();
    frameWork += shown.done - shown.began;
    while (!strip().includes(`Room ${at} · you are here`)) {
      shown = await afterFrame();
      frameWork += shown.done - shown.began;
    }
    longest = Math.max(longest, handled, frameWork);
    latencies.push(shown.done - t0);
    work.push(handled + frameWork);
  }
  return { latencies, work, longest: Math.max(longest, longTask) };
}

Object.assign(window, { mapRedraw });
