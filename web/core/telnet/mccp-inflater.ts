import { ZStream, Z_BUF_ERROR, Z_OK, Z_STREAM_END, Z_SYNC_FLUSH, zlibInflate, zlibInflateEnd, zlibInflateInit2 } from 'pako';

/** Inflated output is handed on in blocks of at most this many bytes. */
export const OUTPUT_BLOCK = 16_384;
/** One push may inflate to at most this many bytes; more is taken for data crafted to expand. */
export const PUSH_EXPANSION_LIMIT = 8_388_608;
/** A zlib stream (header and Adler-32 check) with a 32 KiB window. */
const WINDOW_BITS = 15;

export const EXPANSION_ERROR = 'it expanded to far more text than a MUD sends';

export interface InflateResult {
  /** The inflated blocks in order; each a buffer of its own. */
  out: Uint8Array[];
  /** The pushed bytes after the end of the compressed stream (a view of them); null while it goes on or after an error. */
  rest: Uint8Array | null;
  error: string | null;
}

/** Inflates one MCCP2 stream from the game; a later stream needs a new one. */
export class MccpInflater {
  private readonly strm = new ZStream();

  constructor() {
    zlibInflateInit2(this.strm, WINDOW_BITS);
  }

  /** Inflates the pushed bytes; once the stream has been released zlib answers every push with an error. */
  push(bytes: Uint8Array): InflateResult {
    const strm = this.strm;
    strm.input = bytes;
    strm.next_in = 0;
    strm.avail_in = bytes.length;
    const out: Uint8Array[] = [];
    let total = 0;
    for (;;) {
      strm.output = new Uint8Array(OUTPUT_BLOCK);
      strm.next_out = 0;
      strm.avail_out = OUTPUT_BLOCK;
      strm.msg = '';
      const status = zlibInflate(strm, Z_SYNC_FLUSH);
      if (strm.next_out > 0) {
        out.push(strm.output.subarray(0, strm.next_out));
        total += strm.next_out;
        if (total > PUSH_EXPANSION_LIMIT) {
          this.end();
          return { out: [], rest: null, error: EXPANSION_ERROR };
        }
      }
      if (status === Z_STREAM_END) {
        const rest = bytes.subarray(strm.next_in, strm.next_in + strm.avail_in);
        this.end();
        return { out, rest, error: null };
      }
      if (status !== Z_OK && status !== Z_BUF_ERROR) {
        const error = strm.msg || `zlib error ${status}`;
        this.end();
        return { out, rest: null, error };
      }
      if (status === Z_BUF_ERROR || (strm.avail_in === 0 && strm.avail_out > 0)) return { out, rest: null, error: null };
    }
  }

  /** Releases the inflate stream. */
  end(): void {
    zlibInflateEnd(this.strm);
  }
}
