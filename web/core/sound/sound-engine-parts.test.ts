import { describe, expect, it } from 'vitest';
import { DecodedCache } from './decoded-cache';
import { PlayLimit } from './play-limit';
import { soundIdentity, soundMatches, type SoundFilter } from './sound-filter';

describe('stop filters', () => {
  const sound = soundIdentity({ name: 'rain.ogg', key: 'weather', tag: 'outside', priority: 40 });
  it.each<[string, SoundFilter, boolean]>([
    ['the empty filter', {}, true],
    ['the same name', { name: 'rain.ogg' }, true],
    ['another name', { name: 'wind.ogg' }, false],
    ['an empty name', { name: '' }, true],
    ['the same key', { key: 'weather' }, true],
    ['another key', { key: 'music' }, false],
    ['the tag in capitals', { tag: 'OUTSIDE' }, true],
    ['another tag', { tag: 'inside' }, false],
    ['the same priority', { priority: 40 }, true],
    ['a higher priority', { priority: 60 }, true],
    ['a lower priority', { priority: 39 }, false],
    ['a priority of 0', { priority: 0 }, false],
    ['name and tag, one differing', { name: 'rain.ogg', tag: 'inside' }, false],
  ])('%s', (_case, filter, matches) => {
    expect(soundMatches(sound, filter)).toBe(matches);
  });

  it('a sound without key, tag or priority takes its name, "" and 50', () => {
    const plain = soundIdentity({ name: 'bell.wav' });
    expect(plain).toEqual({ name: 'bell.wav', key: 'bell.wav', tag: '', priority: 50 });
    expect([soundMatches(plain, { priority: 40 }), soundMatches(plain, { priority: 50 })]).toEqual([false, true]);
  });
});

describe('the start limit', () => {
  it('refuses the 31st start within a second and allows one again once the first is a second old', () => {
    const limit = new PlayLimit();
    const answers = Array.from({ length: 31 }, (_, i) => limit.allow(1000 + i * 10));
    expect(answers.filter(Boolean)).toHaveLength(30);
    expect(answers[30]).toBe(false);
    expect(limit.allow(1999)).toBe(false);
    expect(limit.allow(2000)).toBe(true);
    expect(limit.allow(2001)).toBe(false);
  });

  it('a refused start is not counted', () => {
    const limit = new PlayLimit(2);
    expect([limit.allow(0), limit.allow(900), limit.allow(950), limit.allow(1000), limit.allow(1001)]).toEqual([
      true,
      true,
      false,
      true,
      false,
    ]);
  });
});

describe('the decoded-sound cache', () => {
  it('evicts the least recently used first, a hit counting as use', () => {
    const cache = new DecodedCache<string>(30);
    cache.insert('a', 'A', 10);
    cache.insert('b', 'B', 10);
    cache.insert('c', 'C', 10);
    expect(cache.get('a')).toBe('A');
    cache.insert('d', 'D', 10);
    expect(cache.keys()).toEqual(['c', 'a', 'd']);
    expect(cache.bytes).toBe(30);
    cache.insert('e', 'E', 20);
    expect(cache.keys()).toEqual(['d', 'e']);
  });

  it('keeps a single sound larger than the budget, alone', () => {
    const cache = new DecodedCache<string>(30);
    cache.insert('a', 'A', 10);
    cache.insert('huge', 'H', 100);
    expect([cache.keys(), cache.bytes]).toEqual([['huge'], 100]);
    cache.insert('b', 'B', 10);
    expect([cache.keys(), cache.bytes]).toEqual([['b'], 10]);
  });

  it('a key decoded again replaces its entry and its size', () => {
    const cache = new DecodedCache<string>(100);
    cache.insert('a', 'A', 10);
    cache.insert('a', 'A2', 30);
    expect([cache.get('a'), cache.bytes, cache.size]).toEqual(['A2', 30, 1]);
    expect(cache.get('missing')).toBeUndefined();
  });
});
