// How often the backdrop draws: smoothly while something moves, slowly when steady or unfocused.
/** Frame spacing in ms; 2 ms under each rate so a frame that comes a little early still draws. */
export const FAST_FRAME_MS = 1000 / 30 - 2;
export const STEADY_FRAME_MS = 1000 / 15 - 2;
export const UNFOCUSED_FRAME_MS = 198;
/** Longest step of the animation clock, so a long pause does not jump the picture. */
export const MAX_DT = 0.25;

export interface CadenceState {
  focused: boolean;
  transition: boolean;
  /** rain + storm + snow weights. */
  falling: number;
  dream: boolean;
}

export function frameMs(state: CadenceState): number {
  if (!state.focused) return UNFOCUSED_FRAME_MS;
  return state.transition || state.falling > 0.02 || state.dream ? FAST_FRAME_MS : STEADY_FRAME_MS;
}
