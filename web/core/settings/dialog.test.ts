import { describe, expect, it } from 'vitest';
import type { AppInfo, UpdateOffer, UpdatePhase } from '../updates/page-updates';
import { choicesWith, HISTORY_SIZE_CHOICES, logDaysLabel, SCROLLBACK_CHOICES } from './choices';
import { fontHint, isRecommendedLook } from './look';
import { shownSection, shownSections } from './sections';
import { defaultAppearance, LOG_DAY_OPTIONS, type AppearanceSettings } from './settings';
import { shortcutList } from './shortcuts';
import { updateLine } from './update-line';

describe('the sections shown', () => {
  it('the desktop app has Logs before About; the web client has no Logs', () => {
    expect(shownSections(true).map((section) => section.title)).toEqual([
      'General',
      'Appearance',
      'Sound',
      'Input',
      'Output',
      'Characters',
      'Logs',
      'About',
    ]);
    expect(shownSections(false).map((section) => section.id)).not.toContain('logs');
  });

  it.each([
    ['about', true, 'about'],
    ['logs', true, 'logs'],
    ['logs', false, 'general'],
    ['nowhere', true, 'general'],
    [null, false, 'general'],
  ] as const)('%s (desktop %s) shows %s', (open, desktop, shown) => {
    expect(shownSection(open, desktop)).toBe(shown);
  });
});

describe('the shortcut list', () => {
  it('has 13 rows in the desktop app and 11 in the web client, which switches tabs with Alt', () => {
    const desktop = shortcutList(true);
    const web = shortcutList(false);
    expect(desktop).toHaveLength(13);
    expect(web).toHaveLength(11);
    expect(desktop.slice(-2).map((row) => row.keys)).toEqual(['Ctrl+F', 'Ctrl+= / Ctrl+− / Ctrl+0']);
    expect(web.find((row) => row.description === 'Switch tabs')?.keys).toBe('Alt+1–9');
    expect(desktop.find((row) => row.description === 'Switch tabs')?.keys).toBe('Ctrl+Tab, Ctrl+1–9');
  });
});

describe('menu choices', () => {
  it.each([
    [HISTORY_SIZE_CHOICES, 200, [50, 100, 200, 500, 1000]],
    [HISTORY_SIZE_CHOICES, 300, [50, 100, 200, 300, 500, 1000]],
    [HISTORY_SIZE_CHOICES, 2000, [50, 100, 200, 500, 1000, 2000]],
    [SCROLLBACK_CHOICES, 1000, [1000, 2000, 5000, 10000, 20000, 50000]],
  ])('%j with %i stored', (offered, current, shown) => {
    expect(choicesWith(offered, current)).toEqual(shown);
  });

  it('keeping logs', () => {
    expect(LOG_DAY_OPTIONS.map(logDaysLabel)).toEqual(['Always', '90 days', '30 days']);
  });
});

describe('the recommended look', () => {
  it.each<[string, Partial<AppearanceSettings>, boolean]>([
    ['the defaults', {}, true],
    ['another zoom', { zoom: 1.1 }, false],
    ['a custom accent', { accent: '#112233' }, false],
    ['another theme', { theme: 'nord' }, false],
    ['another palette', { palette: 'vivid' }, false],
    ['another font', { font: 'Cascadia Code' }, false],
    ['another size', { fontSize: 16 }, false],
    ['another line spacing', { lineHeight: 1.45 }, false],
  ])('%s: %s', (_, change, recommended) => {
    expect(isRecommendedLook({ ...defaultAppearance(), ...change })).toBe(recommended);
  });

  it.each([
    ['JetBrains Mono', 'Recommended. Comes with Quillmere.'],
    ['Cascadia Code', 'Comes with Quillmere.'],
    ['Consolas', 'From this computer.'],
  ])('the hint for %s', (font, hint) => {
    expect(fontHint(font)).toBe(hint);
  });
});

describe('the update line', () => {
  const updating: AppInfo = { flavour: 'website', version: '0.9.21', updates: true };
  const offer: UpdateOffer = { version: '0.9.22' };
  const line = (info: AppInfo | null, status: UpdatePhase, available: UpdateOffer | null = null, error = '') =>
    updateLine({ info, status, available, error });

  it.each<[UpdatePhase, UpdateOffer | null, string, string, boolean, boolean]>([
    ['idle', null, '', '', true, false],
    ['checking', null, '', 'Checking for updates…', false, false],
    ['downloading', offer, '', 'Downloading 0.9.22…', false, false],
    ['ready', offer, '', 'Quillmere 0.9.22 is ready. ', false, true],
    ['none', null, '', 'You have the newest version.', true, false],
    ['error', null, 'no network', "Couldn't check for updates: no network", true, false],
    ['error', offer, 'bad signature', "Couldn't install 0.9.22: bad signature", true, false],
  ])('%s (offer %j, error %s)', (status, available, error, text, check, install) => {
    expect(line(updating, status, available, error)).toEqual({ text, check, install });
  });

  it.each<[string, AppInfo | null, string | null]>([
    ['a Steam build', { flavour: 'steam', version: '1', updates: false }, 'Updates come through Steam.'],
    ['a build without an update key', { flavour: 'website', version: '1', updates: false }, null],
    ['no answer from the host (the web client)', null, null],
  ])('%s', (_, info, text) => {
    expect(line(info, 'none')?.text ?? null).toBe(text);
  });
});
