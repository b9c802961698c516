// One login screen per page: ?name=…&narrow=1; still under the reduced-motion preference, as the
// tab decides. The test reaches the screen and its frame times through `window.qm`.
import type { BannerName } from '../../../fixtures/login-banners';
import { showScreen, timeFrames } from '../../support/login-screen-stage';

const query = new URLSearchParams(location.search);
const name = (query.get('name') ?? 'lamplight') as BannerName;
const narrow = query.get('narrow') === '1';
const still = matchMedia('(prefers-reduced-motion: reduce)').matches;
const app = document.getElementById('app')!;
if (narrow) app.style.setProperty('--width', '460px');
const times = timeFrames();

showScreen(app, name, narrow, still).then(
  (shown) => Object.assign(window, { qm: { ...shown, still, times } }),
  (error: Error) => Object.assign(window, { qm: { error: error.message } }),
);
