// What every drawing step of one frame shares: the context, the layout, the weights and the clock.
import type { CharMasks } from './colours';
import type { GlyphSink } from './glyph-layer';
import type { Grid } from './grid';
import type { Layout } from './layout';
import type { Scene } from './scene';
import type { Weights } from './weights';

/** The drawing calls the backdrop uses, on a page canvas or an offscreen one. */
export type Ctx2D = Pick<
  CanvasRenderingContext2D,
  | 'fillText'
  | 'drawImage'
  | 'measureText'
  | 'fillRect'
  | 'clearRect'
  | 'beginPath'
  | 'moveTo'
  | 'lineTo'
  | 'closePath'
  | 'fill'
  | 'arc'
  | 'createRadialGradient'
  | 'createLinearGradient'
  | 'setTransform'
  | 'save'
  | 'restore'
> & {
  font: string;
  fillStyle: string | CanvasGradient | CanvasPattern;
  globalAlpha: number;
  textBaseline: CanvasTextBaseline;
  globalCompositeOperation: GlobalCompositeOperation;
};

export interface SceneSlot {
  /** Empty for a bare sky. */
  key: string;
  /** The constructor's key, to rebuild the scene for a new size. */
  ctor: string;
  bg: Scene;
  mask: 'in' | 'out';
  out: boolean;
  water: boolean;
  deep: boolean;
  G: Grid;
  /** Cells drawn in a deep room; null until worked out. */
  lit: Uint8Array | null;
}

export interface Frame {
  ctx: Ctx2D;
  L: Layout;
  /** The canvas's left edge in element px. */
  left: number;
  w: Weights;
  masks: CharMasks;
  seconds: number;
  dt: number;
  random: () => number;
  still: boolean;
  /** Where the frame's glyphs go; each drawing step flushes its own. */
  glyphs: GlyphSink;
}

/** The art area's x in canvas px of a column. */
export const cellX = (f: Frame, col: number): number => f.L.RX - f.left + col * 7.2;
export const cellY = (row: number): number => row * 13;

/** The scene is seen outdoors: an outdoor scene in an outdoor room. */
export const outdoors = (slot: SceneSlot): boolean => slot.mask === 'out' && slot.out;
