// What the benches' made-up transcripts share: a seeded pick, so every run measures the same
// bytes, and the cutting of bytes into reads as a socket delivers them.

/** A deterministic `pick(n)` in [0, n) from this seed. */
export function seededPick(seed: number): (n: number) => number {
  return (n) => {
    seed = (Math.imul(seed, 1_103_515_245) + 12_345) >>> 0;
    return (seed >>> 8) % n;
  };
}

/** Bytes cut into reads of `size`, each a buffer of its own. */
export function reads(bytes: Uint8Array, size: number): Uint8Array[] {
  const out: Uint8Array[] = [];
  for (let at = 0; at < bytes.length; at += size) out.push(bytes.slice(at, at + size));
  return out;
}
