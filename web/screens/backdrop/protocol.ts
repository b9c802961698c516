// The messages between the page's layer and its painter (in the worker, or on the page).
import type { ChangeKind } from './change';

export interface RoomFlags {
  out: boolean;
  water: boolean;
  deep: boolean;
}

export type PainterMessage =
  | { type: 'size'; width: number; height: number; ratio: number }
  | { type: 'sky'; hour: number; sun: string; sky: string; snow: boolean }
  | { type: 'dream'; dream: string; strength: number }
  | { type: 'room'; key: string; ctor: string; mask: 'in' | 'out'; change: ChangeKind; flags: RoomFlags }
  | { type: 'quit' }
  | { type: 'font'; font: string }
  | { type: 'focus'; focused: boolean }
  | { type: 'visible'; visible: boolean }
  | { type: 'stop' };

/** The worker's first message: the fonts to load for its own canvas. */
export interface PainterStart {
  type: 'start';
  fonts: readonly { family: string; url: string }[];
}

export type PainterReport =
  | { type: 'sky'; css: string }
  | { type: 'fit'; left: number }
  | { type: 'change'; kind: ChangeKind; length: number }
  | { type: 'done'; kind: ChangeKind }
  | { type: 'failed'; message: string };

/** To the worker, besides the painter's messages: the last frame sent has been shown. */
export type FrameShown = { type: 'shown' };

/** From the worker, besides the painter's reports: each drawn frame's picture. */
export type WorkerReport = PainterReport | { type: 'frame'; bitmap: ImageBitmap };
