// Deterministic noise and a seeded random source, so a scene's picture is the same on every build.

const fract = (x: number): number => x - Math.floor(x);

/** A hash of two numbers into 0..1. */
export const noise = (x: number, y = 0): number => fract(Math.sin(x * 127.1 + y * 311.7) * 43758.5453);

/** A small fast seeded generator (mulberry32) giving numbers in 0..1. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const smoothstep = (x: number): number => {
  const c = Math.min(1, Math.max(0, x));
  return c * c * (3 - 2 * c);
};
