import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { clampSetting, normalizeAppearance, normalizeFontName, normalizeInput, normalizeOutput, normalizeSettings } from './normalize';
import { LOG_DAY_OPTIONS, PALETTE_IDS, SETTINGS_BOUNDS, THEME_IDS, defaultSettings, type ClientSettings } from './settings';
import { defaultAudioSettings, normalizeAudioSettings } from '../sound/audio-settings';

describe('clampSetting', () => {
  it.each([
    { value: 1.15, bounds: [1, 2.2], step: 0.1, result: 1.2 },
    { value: 0.1 + 0.1 + 0.1, bounds: [0, 1], step: 0.1, result: 0.3 },
    { value: 1.43, bounds: [1, 2.2], step: 0.05, result: 1.45 },
    { value: 1.425, bounds: [1, 2.2], step: 0.05, result: 1.45 },
    { value: 1.424, bounds: [1, 2.2], step: 0.05, result: 1.4 },
    { value: 2.5, bounds: [0, 10], step: 1, result: 3 },
    { value: 5, bounds: [10, 32], step: 0, result: 10 },
    { value: 3.3, bounds: [0, 10], step: 0, result: 3.3 },
    { value: Infinity, bounds: [0, 10], step: 1, result: 7 },
    { value: NaN, bounds: [0, 10], step: 1, result: 7 },
    { value: '5', bounds: [0, 10], step: 1, result: 7 },
    { value: null, bounds: [0, 10], step: 1, result: 7 },
  ] as const)('$value in $bounds by $step is $result', ({ value, bounds, step, result }) => {
    expect(clampSetting(value, bounds, 7, step)).toBe(result);
  });
});

describe('stored settings', () => {
  it.each([
    { key: 'fontSize', stored: 40, loaded: 32 },
    { key: 'fontSize', stored: 9, loaded: 10 },
    { key: 'fontSize', stored: 15.6, loaded: 16 },
    { key: 'fontSize', stored: '15', loaded: 15 },
    { key: 'lineHeight', stored: 1.43, loaded: 1.45 },
    { key: 'lineHeight', stored: 3, loaded: 2.2 },
    { key: 'lineHeight', stored: NaN, loaded: 1.4 },
    { key: 'zoom', stored: 0.04, loaded: 0.5 },
    { key: 'zoom', stored: 1.25, loaded: 1.3 },
    { key: 'zoom', stored: 1.15, loaded: 1.2 },
    { key: 'theme', stored: 'solarized', loaded: 'quillmere' },
    { key: 'theme', stored: 'nord', loaded: 'nord' },
    { key: 'palette', stored: 'Soft', loaded: 'soft' },
    { key: 'accent', stored: '#A0B1C2', loaded: '#a0b1c2' },
    { key: 'accent', stored: '#abc', loaded: null },
    { key: 'accent', stored: 'a0b1c2', loaded: null },
    { key: 'font', stored: '  Fira Code ', loaded: 'Fira Code' },
    { key: 'font', stored: 'Fira, Code', loaded: 'JetBrains Mono' },
    { key: 'font', stored: 'Fira"Code', loaded: 'JetBrains Mono' },
    { key: 'font', stored: 'x'.repeat(65), loaded: 'JetBrains Mono' },
    { key: 'font', stored: 'Ubuntu Mono-2.0_x', loaded: 'Ubuntu Mono-2.0_x' },
    { key: 'font', stored: 'Шрифт 1', loaded: 'Шрифт 1' },
  ])('appearance $key $stored loads as $loaded', ({ key, stored, loaded }) => {
    expect(normalizeAppearance({ [key]: stored })[key as keyof ReturnType<typeof normalizeAppearance>]).toBe(loaded);
  });

  it.each([
    { stored: { historySize: 5 }, key: 'historySize', loaded: 20 },
    { stored: { arrows: 'MOVE' }, key: 'arrows', loaded: 'recall' },
    { stored: { arrows: 'move' }, key: 'arrows', loaded: 'move' },
    { stored: { keepCommand: 0 }, key: 'keepCommand', loaded: true },
    { stored: { spellcheck: true }, key: 'spellcheck', loaded: true },
  ] as const)('input $key $stored.$key loads as $loaded', ({ stored, key, loaded }) => {
    expect(normalizeInput(stored)[key]).toBe(loaded);
  });

  it('clamps the scrollback and keeps stored booleans of the output', () => {
    expect(normalizeOutput({ scrollback: 500000, links: false, timestamps: 'yes' })).toMatchObject({
      scrollback: 100000,
      links: false,
      timestamps: false,
    });
  });

  it.each([
    { stored: { logDays: 60 }, key: 'logDays', loaded: 0 },
    { stored: { logDays: 90 }, key: 'logDays', loaded: 90 },
    { stored: { logDays: '30' }, key: 'logDays', loaded: 0 },
    { stored: { logging: 0 }, key: 'logging', loaded: true },
    { stored: { logging: 'no' }, key: 'logging', loaded: true },
    { stored: { logging: false }, key: 'logging', loaded: false },
    { stored: { showPickerAtLaunch: 1 }, key: 'showPickerAtLaunch', loaded: false },
    { stored: { confirmQuit: false, meter: false, welcomed: true, mapOpen: true, htmlLogs: true }, key: 'meter', loaded: false },
  ] as const)('$key $stored.$key loads as $loaded', ({ stored, key, loaded }) => {
    expect(normalizeSettings(stored)[key]).toBe(loaded);
  });

  it('forgets keys it does not list, at every level', () => {
    const loaded = normalizeSettings({ old: 1, appearance: { old: 2 }, input: { old: 3 }, output: { old: 4 }, audio: { old: 5 } });
    expect(loaded).toEqual(defaultSettings());
  });

  it.each([undefined, null, [], 'text', 3])('takes the defaults for settings stored as %j', (stored) => {
    expect(normalizeSettings(stored)).toEqual(defaultSettings());
    expect(normalizeSettings({ appearance: stored, input: stored, output: stored, audio: stored })).toEqual(defaultSettings());
  });

  it('reads only own members', () => {
    expect(normalizeAppearance(Object.create({ theme: 'nord' })).theme).toBe('quillmere');
  });
});

describe('audio settings', () => {
  it.each([
    { stored: { master: 2, music: -1, effects: 0.25 }, loaded: { master: 1, music: 0, effects: 0.25, ambience: 0.7 } },
    { stored: { master: '0.2', ambience: NaN }, loaded: { master: 0.5, ambience: 0.7 } },
    {
      stored: { muted: { master: 1, music: 'yes', effects: 0 } },
      loaded: { muted: { master: true, ambience: false, effects: false, music: true } },
    },
    { stored: { muted: null, quietInBackground: false }, loaded: { muted: defaultAudioSettings().muted, quietInBackground: false } },
    { stored: { quietInBackground: 0 }, loaded: { quietInBackground: true } },
  ])('$stored', ({ stored, loaded }) => {
    expect(normalizeAudioSettings(stored)).toMatchObject(loaded);
  });
});

function expectValid(settings: ClientSettings): void {
  expect(Object.keys(settings)).toEqual(Object.keys(defaultSettings()));
  for (const key of ['showPickerAtLaunch', 'logging', 'htmlLogs', 'confirmQuit', 'welcomed', 'mapOpen', 'meter'] as const) {
    expect(typeof settings[key]).toBe('boolean');
  }
  expect(LOG_DAY_OPTIONS).toContain(settings.logDays);
  const { appearance, input, output, audio } = settings;
  expect(THEME_IDS).toContain(appearance.theme);
  expect(PALETTE_IDS).toContain(appearance.palette);
  expect(appearance.accent === null || /^#[0-9a-f]{6}$/.test(appearance.accent)).toBe(true);
  expect(normalizeFontName(appearance.font)).toBe(appearance.font);
  for (const [key, value] of [
    ['fontSize', appearance.fontSize],
    ['lineHeight', appearance.lineHeight],
    ['zoom', appearance.zoom],
    ['historySize', input.historySize],
    ['scrollback', output.scrollback],
  ] as const) {
    const [low, high] = SETTINGS_BOUNDS[key];
    expect(value >= low && value <= high).toBe(true);
  }
  expect(Number.isInteger(appearance.fontSize) && Number.isInteger(input.historySize) && Number.isInteger(output.scrollback)).toBe(true);
  expect(['recall', 'move']).toContain(input.arrows);
  for (const value of Object.values(output)) expect(['boolean', 'number']).toContain(typeof value);
  for (const stage of ['master', 'ambience', 'effects', 'music'] as const) {
    expect(audio[stage] >= 0 && audio[stage] <= 1).toBe(true);
    expect(typeof audio.muted[stage]).toBe('boolean');
  }
  expect(typeof audio.quietInBackground).toBe('boolean');
}

const anyField = fc.jsonValue({ maxDepth: 2 });
const someOf = (keys: string[], value: fc.Arbitrary<unknown> = anyField) =>
  fc.oneof(anyField, fc.record(Object.fromEntries(keys.map((key) => [key, value])), { requiredKeys: [] }));
const anySettings = someOf(
  Object.keys(defaultSettings()),
  fc.oneof(
    anyField,
    someOf([
      'theme',
      'palette',
      'accent',
      'font',
      'fontSize',
      'lineHeight',
      'zoom',
      'keepCommand',
      'historySize',
      'arrows',
      'scrollback',
      'links',
    ]),
    someOf(['master', 'music', 'muted', 'quietInBackground'], fc.oneof(anyField, fc.double(), someOf(['master', 'music']))),
    fc.double(),
  ),
);

describe('normalizeSettings on any JSON value', () => {
  it('answers valid settings, and loading them again changes nothing', () => {
    fc.assert(
      fc.property(anySettings, (stored) => {
        const settings = normalizeSettings(stored);
        expectValid(settings);
        expect(normalizeSettings(JSON.parse(JSON.stringify(settings)))).toEqual(settings);
      }),
      { numRuns: 1000 },
    );
  });

  it('rounds any number in bounds to a whole multiple of its step', () => {
    fc.assert(
      fc.property(fc.double({ noNaN: true }), (value) => {
        const zoom = normalizeAppearance({ zoom: value }).zoom;
        expect(Math.abs(zoom * 10 - Math.round(zoom * 10))).toBeLessThan(1e-9);
      }),
    );
  });
});
