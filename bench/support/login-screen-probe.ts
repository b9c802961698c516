// Runs inside the app's page: shows each login screen over the page for a while and answers the
// time of each of its frames (the screen's own frame callback: tick and draw) and the longest
// stretch the main thread was busy meanwhile.
import css from '../../web/screens/login/screens.css?inline';
import { VARIANTS, showScreen, timeFrames } from '../../tests/e2e/support/login-screen-stage';

const style = document.createElement('style');
style.textContent = css;
document.head.appendChild(style);

/** Time for the screen to be laid out and its canvas first sized, left out of the figures. */
const SETTLE_MS = 1000;

async function run(index: number, ms: number): Promise<{ frames: number[]; longest: number; seconds: number }> {
  const { name, narrow } = VARIANTS[index];
  const stage = document.createElement('div');
  Object.assign(stage.style, {
    position: 'fixed',
    inset: '0 auto auto 0',
    width: narrow ? '460px' : '900px',
    zIndex: '1000',
    background: '#101218',
  });
  document.body.appendChild(stage);
  // The screens' own frame callbacks; the page's other frames are not the screen's work.
  const times = timeFrames((callback) => callback.name === 'tick');
  try {
    const { handle } = await showScreen(stage, name, narrow, false);
    // Building and the first layout are not the motion's work.
    await new Promise((done) => setTimeout(done, SETTLE_MS));
    const from = times.frames.length;
    times.restart();
    await new Promise((done) => setTimeout(done, ms));
    const frames = times.frames.slice(from);
    const longest = times.longest(from);
    handle.view.retire();
    return { frames, longest, seconds: ms / 1000 };
  } finally {
    times.stop();
    stage.remove();
  }
}

(globalThis as unknown as { __qmScreenProbe: unknown }).__qmScreenProbe = { run, variants: VARIANTS.length };
