// Bounds-checked reads of the numbers in a file's headers: a read past the end answers undefined.

export class ByteReader {
  constructor(readonly bytes: Uint8Array) {}

  get length(): number {
    return this.bytes.length;
  }

  has(at: number, count: number): boolean {
    return at >= 0 && at + count <= this.bytes.length;
  }

  /** The bytes at `at` spell `text` (ASCII). */
  isText(at: number, text: string): boolean {
    if (!this.has(at, text.length)) return false;
    for (let i = 0; i < text.length; i += 1) if (this.bytes[at + i] !== text.charCodeAt(i)) return false;
    return true;
  }

  u8(at: number): number | undefined {
    return this.has(at, 1) ? this.bytes[at] : undefined;
  }

  u16le(at: number): number | undefined {
    return this.has(at, 2) ? this.bytes[at] | (this.bytes[at + 1] << 8) : undefined;
  }

  u32le(at: number): number | undefined {
    return this.has(at, 4)
      ? (this.bytes[at] | (this.bytes[at + 1] << 8) | (this.bytes[at + 2] << 16)) + this.bytes[at + 3] * 2 ** 24
      : undefined;
  }

  u32be(at: number): number | undefined {
    return this.has(at, 4)
      ? this.bytes[at] * 2 ** 24 + ((this.bytes[at + 1] << 16) | (this.bytes[at + 2] << 8) | this.bytes[at + 3])
      : undefined;
  }

  /** 64-bit numbers lose precision past 2^53, far beyond any real length. */
  u64le(at: number): number | undefined {
    const low = this.u32le(at);
    const high = this.u32le(at + 4);
    return low === undefined || high === undefined ? undefined : high * 2 ** 32 + low;
  }

  u64be(at: number): number | undefined {
    const high = this.u32be(at);
    const low = this.u32be(at + 4);
    return low === undefined || high === undefined ? undefined : high * 2 ** 32 + low;
  }
}
