// Where the art sits: the right 45% of the output, cut into cells of the scene's size.
import { CELL_H, CELL_W } from './scene';

/** The fade margin the canvas keeps left of the art area while steady. */
export const FADE_MARGIN = 172.8;

export interface Layout {
  /** Element size in CSS px and the pixel ratio. */
  FW: number;
  FH: number;
  DP: number;
  /** Left edge and width of the art area. */
  RX: number;
  RW: number;
  COLS: number;
  ROWS: number;
}

export function layout(width: number, height: number, ratio: number): Layout {
  const RX = Math.round(0.55 * width);
  const RW = width - RX;
  return {
    FW: width,
    FH: height,
    DP: ratio > 0 ? ratio : 1,
    RX,
    RW,
    COLS: Math.max(0, Math.floor(RW / CELL_W)),
    ROWS: Math.max(0, Math.ceil(height / CELL_H)),
  };
}

/** The canvas's left edge: the fade margin left of the art, or the whole element when `fit`. */
export function canvasLeft(l: Layout, fit: boolean): number {
  return fit ? 0 : Math.max(0, l.RX - FADE_MARGIN);
}
