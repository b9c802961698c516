import { describe, expect, it } from 'vitest';
import { isSoundName } from './sound-name';

describe('sound names', () => {
  it.each<[string, boolean]>([
    ['tell.ogg', true],
    ['combat/hits/sword.mp3', true],
    ['Big Bell (2).WAV', true],
    ["it's.flac", true],
    ['ogg', true],
    ['', false],
    ['../secret.ogg', false],
    ['a/../b.ogg', false],
    ['a\\b.ogg', false],
    ['c:b.ogg', false],
    ['.hidden.ogg', false],
    ['con.ogg', false],
    ['COM1 .wav', false],
    ['lpt².mp3', false],
    ['console.ogg', true],
    ['tell.txt', false],
    ['tell.ogg.', false],
    ['a//b.ogg', false],
    ['a;b.ogg', false],
    [`${'x'.repeat(196)}.ogg`, true],
    [`${'x'.repeat(197)}.ogg`, false],
  ])('%j gives %s', (name, expected) => {
    expect(isSoundName(name)).toBe(expected);
  });
});
