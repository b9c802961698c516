import { deflateSync, type ZlibOptions } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { bytes } from '../../../tests/fixtures/telnet-transcript';
import { MccpDeflater } from '../../../tests/fixtures/mccp-deflater';
import { EXPANSION_ERROR, MccpInflater, OUTPUT_BLOCK, PUSH_EXPANSION_LIMIT, type InflateResult } from './mccp-inflater';

const joined = (result: InflateResult) => bytes(...result.out);
const deflate = (input: Uint8Array, options?: ZlibOptions) => new Uint8Array(deflateSync(input, options));

/** Text that compresses only a little, so block sizes are easy to reason about. */
function gameText(length: number, seed = 1): Uint8Array {
  const out = new Uint8Array(length);
  let x = seed;
  for (let i = 0; i < length; i += 1) {
    x = (x * 1_103_515_245 + 12_345) >>> 0;
    out[i] = 0x20 + ((x >>> 16) % 95);
  }
  return out;
}

describe('MccpInflater', () => {
  it('gives the output so far for a push that ends inside a block, and the next push continues', async () => {
    const deflater = new MccpDeflater();
    const first = gameText(3000, 1);
    const second = gameText(3000, 2);
    const flushed = await deflater.write(first);
    const stream = bytes(flushed, await deflater.write(second));
    const cut = flushed.length + Math.floor((stream.length - flushed.length) / 2);
    const inflater = new MccpInflater();
    const head = inflater.push(stream.subarray(0, cut));
    expect(head.rest).toBeNull();
    expect(head.error).toBeNull();
    const headOut = joined(head);
    expect(headOut.length).toBeGreaterThan(first.length);
    expect(headOut).toEqual(bytes(first, second).subarray(0, headOut.length));
    const tail = inflater.push(stream.subarray(cut));
    expect(tail).toMatchObject({ rest: null, error: null });
    expect(bytes(headOut, joined(tail))).toEqual(bytes(first, second));
  });

  it.each([
    { after: bytes(255, 249, 'plain text again'), name: 'telnet bytes' },
    { after: bytes(), name: 'nothing' },
  ])('answers the bytes after the end of the stream exactly: $name', async ({ after }) => {
    const deflater = new MccpDeflater();
    const message = bytes('You see a lamp.\r\n');
    const input = bytes(await deflater.write(message), await deflater.end(), after);
    const result = new MccpInflater().push(input);
    expect(result.error).toBeNull();
    expect(joined(result)).toEqual(message);
    expect(result.rest).toEqual(after);
  });

  it.each([
    { name: 'a whole stream', input: deflate(gameText(OUTPUT_BLOCK)), rest: bytes() },
    { name: 'a flushed message', input: deflate(gameText(OUTPUT_BLOCK), { finishFlush: 2 }), rest: null },
  ])('inflates exactly 16,384 bytes as one block: $name', ({ input, rest }) => {
    const result = new MccpInflater().push(input);
    expect(result.out.map((block) => block.length)).toEqual([OUTPUT_BLOCK]);
    expect(result).toMatchObject({ rest, error: null });
  });

  it('hands a larger output on in blocks of 16,384 bytes', () => {
    const text = gameText(40_000);
    const result = new MccpInflater().push(deflate(text));
    expect(result.out.map((block) => block.length)).toEqual([OUTPUT_BLOCK, OUTPUT_BLOCK, 40_000 - 2 * OUTPUT_BLOCK]);
    expect(joined(result)).toEqual(text);
  });

  it('fails a stream without a zlib header', () => {
    expect(new MccpInflater().push(bytes('Welcome!\r\n'))).toEqual({ out: [], rest: null, error: 'incorrect header check' });
  });

  it('fails a bad check value, keeping what was inflated', () => {
    const text = bytes('The gate creaks open.\r\n');
    const stream = deflate(text);
    stream[stream.length - 1] ^= 1;
    const result = new MccpInflater().push(stream);
    expect(result).toMatchObject({ rest: null, error: 'incorrect data check' });
    expect(joined(result)).toEqual(text);
  });

  it("fails a stream that needs a preset dictionary with zlib's code", () => {
    const stream = deflate(bytes('abc'), { dictionary: Buffer.from('abc') });
    expect(new MccpInflater().push(stream)).toEqual({ out: [], rest: null, error: 'zlib error 2' });
  });

  it.each([
    { size: PUSH_EXPANSION_LIMIT, error: null, blocks: PUSH_EXPANSION_LIMIT / OUTPUT_BLOCK },
    { size: 9 * 1024 * 1024, error: EXPANSION_ERROR, blocks: 0 },
  ])('an expansion to $size bytes in one push gives $blocks blocks, error $error', ({ size, error, blocks }) => {
    const bomb = deflate(new Uint8Array(size), { level: 9, finishFlush: 2 });
    expect(bomb.length).toBeLessThan(size / 500);
    const result = new MccpInflater().push(bomb);
    expect(result).toMatchObject({ rest: null, error });
    expect(result.out.length).toBe(blocks);
  });

  it('answers an empty push with nothing, and any push after the stream is released with an error', () => {
    const inflater = new MccpInflater();
    expect(inflater.push(bytes())).toEqual({ out: [], rest: null, error: null });
    inflater.end();
    expect(inflater.push(deflate(bytes('x')))).toEqual({ out: [], rest: null, error: 'zlib error -2' });
  });
});
