import { describe, expect, it } from 'vitest';
import { DOCKED_METER_PX, mapPlacement } from './placement';

describe('mapPlacement', () => {
  it.each<[number, number, number, string]>([
    [640, 640, 9, 'sheet'],
    [641, 80 * 9 + 396, 9, 'docked'],
    [641, 80 * 9 + 395, 9, 'floating'],
    [641, 80 * 6 + 396, 6, 'docked'],
    [1280, 1280, 9, 'docked'],
    [1280, 80 * 9 + 396, 9, 'docked'],
    [1280, 80 * 9 + 395, 9, 'floating'],
    [1280, 1280 - DOCKED_METER_PX, 9, 'floating'],
    [900, 900, 9, 'floating'],
  ])('a %i px window with %i px to spare and %f px characters: %s', (windowWidth, available, charWidth, mode) => {
    expect(mapPlacement(windowWidth, available, charWidth)).toBe(mode);
  });
});
