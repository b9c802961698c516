import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { sizeEstimate, soundLength } from './sound-length';

const sound = (name: string) => new Uint8Array(readFileSync(`tests/fixtures/sounds/${name}`));

/** A WAVE file of 16-bit mono at 8000 Hz whose data chunk states `stated` bytes and holds `held`. */
function wave(stated: number, held: number): Uint8Array {
  const bytes = new Uint8Array(44 + held);
  const view = new DataView(bytes.buffer);
  bytes.set(
    [...'RIFF'].map((c) => c.charCodeAt(0)),
    0,
  );
  bytes.set(
    [...'WAVEfmt '].map((c) => c.charCodeAt(0)),
    8,
  );
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, 8000, true);
  view.setUint32(28, 16000, true);
  bytes.set(
    [...'data'].map((c) => c.charCodeAt(0)),
    36,
  );
  view.setUint32(40, stated, true);
  return bytes;
}

describe('the length a sound file states', () => {
  it.each([
    ['tone.wav', 1],
    ['tone.flac', 1],
    ['tone.ogg', 1],
    ['tone.opus', 1],
    ['tone.mp3', 1],
    ['tone-id3.mp3', 1],
    ['tone.m4a', 1],
    ['tone.aac', 1],
    ['long.ogg', 200],
    ['long.mp3', 200],
    ['long.opus', 200],
  ])('%s plays about %i s', (name, seconds) => {
    expect(soundLength(sound(name))).toBeCloseTo(seconds, 0);
  });

  it.each([
    ['a data chunk of the stated size', wave(16000, 16000), 1],
    ['a data size of 0 counts the rest of the file', wave(0, 32000), 2],
    ['a data size past the end counts the rest of the file', wave(0xffffffff, 8000), 0.5],
  ])('WAVE: %s', (_case, bytes, seconds) => {
    expect(soundLength(bytes)).toBeCloseTo(seconds, 3);
  });

  it('a file cut short after its first frames still counts what the cut part would have held', () => {
    const whole = sound('long.mp3');
    // Damage the middle of a walked file: the frames stop there, the rest is estimated from its size.
    const damaged = whole.slice();
    damaged.fill(0, 50_000, 50_010);
    expect(soundLength(damaged)).toBeGreaterThanOrEqual(200);
  });

  it('without a header it could read, the length comes from the size at the floor bitrate', () => {
    const noise = new Uint8Array(40_000).map((_, i) => (i * 7919) % 251);
    expect(soundLength(noise)).toBeCloseTo(sizeEstimate(40_000), 6);
    expect(sizeEstimate(40_000)).toBe(10);
  });

  it.each([
    ['an empty file', new Uint8Array(0)],
    ['a WAVE file without samples', wave(0, 0)],
  ])('%s has no length', (_case, bytes) => {
    expect(soundLength(bytes)).toBeNaN();
  });

  it('a FLAC file of unknown sample count is estimated from its size', () => {
    const flac = sound('tone.flac');
    flac.fill(0, 8 + 13, 8 + 18);
    expect(soundLength(flac)).toBeCloseTo(sizeEstimate(flac.length), 6);
  });
});
