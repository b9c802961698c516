// Bundled by bench/output-view and a desktop test, and run inside the desktop app's page: one
// output view over the whole window, with the page's colour classes, as `window.qm.tab.view` for
// a writer, and `window.qm.backdrop()` to start a zone backdrop behind it.
import { installAnsiClasses } from '../../../web/components/appearance/ansi-sheet';
import { OutputView } from '../../../web/components/output/OutputView';
import { stormBehind } from './storm-behind';

installAnsiClasses(document);
const host = document.createElement('div');
host.style.cssText = 'position: fixed; inset: 0; z-index: 1000; display: grid; background: #111;';
document.body.append(host);
const view = new OutputView(host);
Object.assign(window, { qm: { tab: { view }, backdrop: () => stormBehind(view) } });
