// A zone backdrop behind an output view, in a storm over the plains at night, drawn in the
// layer's own worker: the heaviest steady look, for benchmarks of the text in front of it.
import type { OutputView } from '../../../web/components/output/OutputView';
import { backdropModule } from '../../../web/screens/backdrop/index';

export function stormBehind(view: OutputView): void {
  const layer = backdropModule.createLayer(view.backdrop, { still: false, font: () => view.fontFamily });
  layer.sky(21, 'night', 'storm', false);
  layer.roomIn({ area: 'longplains', vnum: 5001, title: 'Open Grass', how: 'login', out: true, water: false, deep: false });
}
