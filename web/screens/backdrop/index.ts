// The zone backdrop module, loaded by a tab on first use.
import type { BackdropModule } from '../../core/screens/backdrop-types';
import { FONT_FILES } from '../../components/appearance/font-files';
import { BackgroundLayer } from './layer';

/** The shipped fonts' Latin faces, for the worker's own font set. */
const WORKER_FONTS = Object.entries(FONT_FILES).flatMap(([family, files]) =>
  files
    .filter((file) => file.subset === 'latin' && file.weight === '400')
    .map((file) => ({ family, url: new URL(file.url, location.href).href })),
);

export const backdropModule: BackdropModule<HTMLElement> = {
  createLayer: (host, options) => new BackgroundLayer(host, options, WORKER_FONTS),
};
