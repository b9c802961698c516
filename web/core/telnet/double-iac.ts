import { IAC } from './telnet-codes';

/** The bytes with every 255 doubled, as telnet escapes it; the very same bytes when none is present. */
export function doubleIac(bytes: Uint8Array): Uint8Array {
  let at = bytes.indexOf(IAC);
  if (at < 0) return bytes;
  let count = 0;
  for (; at >= 0; at = bytes.indexOf(IAC, at + 1)) count += 1;
  const out = new Uint8Array(bytes.length + count);
  let o = 0;
  for (let i = 0; i < bytes.length; i += 1) {
    const b = bytes[i];
    out[o++] = b;
    if (b === IAC) out[o++] = IAC;
  }
  return out;
}
