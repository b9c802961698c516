import { describe, expect, it } from 'vitest';
import type { Scene } from './scene';
import { severity, startWeights, stepWeights } from './weights';

const scene = (hold?: Scene['hold']): Scene => ({ key: 's', sky: [], hold, draw() {} });

describe('severity', () => {
  it.each([
    [0, 0.35],
    [1, 0.55],
    [2, 0.75],
    [3, 0.9],
    [4, 1],
    [7, 1],
    [-3, 0.35],
    [2.4, 0.75],
    [2.5, 0.9],
    [Number.NaN, 0.35],
    [Number('x'), 0.35],
  ])('strength %s is %s', (strength, value) => {
    expect(severity(strength)).toBe(value);
  });
});

describe('stepWeights', () => {
  it('moves time toward its target by dt / 1.6 and the dream by dt / 3', () => {
    const w = startWeights();
    w.tT = 'day';
    w.tD = 'blood';
    stepWeights(w, 0.4, null);
    expect(w.T.day).toBeCloseTo(0.25);
    expect(w.T.night).toBeCloseTo(0.75);
    expect(w.DR.blood).toBeCloseTo(0.4 / 3);
    expect(w.DR.none).toBeCloseTo(1 - 0.4 / 3);
  });

  it('snaps weights below 0.001 to 0 and above 0.999 to 1', () => {
    const w = startWeights();
    w.tT = 'dusk';
    for (let i = 0; i < 60; i += 1) stepWeights(w, 0.25, null);
    expect(w.T).toEqual({ dawn: 0, day: 0, dusk: 1, night: 0 });
  });

  it('follows the scene held look over the game', () => {
    const w = startWeights();
    w.tT = 'night';
    w.tX = 'rain';
    stepWeights(w, 0, scene({ t: 'late', x: 'clear' }), true);
    expect(w.T).toEqual({ dawn: 0, day: 0.55, dusk: 0.45, night: 0 });
    expect(w.X.clear).toBe(1);
    expect(w.X.rain).toBe(0);
  });

  it('moves the severity by dt / 2 and lands on its target', () => {
    const w = startWeights();
    w.tS = 0.35;
    stepWeights(w, 0.5, null);
    expect(w.SS).toBeCloseTo(0.9 - 0.55 / 4);
    stepWeights(w, 0, null, true);
    expect(w.SS).toBe(0.35);
  });
});
