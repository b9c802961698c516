// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/svelte';
import { tick } from 'svelte';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { themeById } from '../../core/appearance/themes';
import { defaultAppearance } from '../../core/settings/settings';
import MainPage from '../MainPage.svelte';
import { loadPart, PARTS } from '../on-demand/parts';
import { mud, pageWorld, type PageWorld } from '../page/test-world.svelte';
import { settle } from '../page/page-test-support';

// The dialog's code loads on first use: compiling it once here keeps that out of each test's time.
beforeAll(async () => void (await loadPart(PARTS.settings)), 60_000);

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.stubGlobal('fetch', () => Promise.reject(new TypeError('Failed to fetch')));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

type StoredSettings = Record<string, Record<string, unknown>>;

/** The page over a world whose saved settings are changed first, with Settings open at a section. */
async function openAt(section: string, world: PageWorld = pageWorld(), change: (settings: StoredSettings) => void = () => {}) {
  change((world.host.files.profiles as { settings: StoredSettings }).settings);
  render(MainPage, { props: { store: world.store, updates: world.updates } });
  await settle();
  world.store.settingsOpen = section;
  const dialog = await screen.findByRole('dialog', { name: 'Settings' }, { timeout: 5000 });
  await settle();
  return { world, dialog, ui: within(dialog) };
}

const saved = (world: PageWorld) => world.host.files.profiles as { settings: StoredSettings };
const savedSoon = async (world: PageWorld) => {
  await new Promise((done) => setTimeout(done, 350));
  return saved(world).settings;
};
const select = (element: HTMLElement) => element as HTMLSelectElement;
const options = (element: HTMLElement) => [...select(element).options].map((option) => option.textContent?.trim());

async function choose(element: HTMLElement, value: string): Promise<void> {
  select(element).value = value;
  await fireEvent.change(element);
  await tick();
}

async function slide(element: HTMLElement, value: number, release = false): Promise<void> {
  (element as HTMLInputElement).value = String(value);
  await fireEvent.input(element);
  if (release) await fireEvent.change(element);
  await tick();
}

describe('the dialog', () => {
  it('opens with the focus on its section, names it, shows General for an unknown section and closes by ✕', async () => {
    const { world, ui } = await openAt('nowhere');
    const navigation = ui.getByRole('navigation', { name: 'Settings sections' });
    expect(within(navigation).getByRole('heading', { name: 'Settings' })).toBeTruthy();
    const current = within(navigation).getByRole('button', { name: 'General' });
    expect(current.getAttribute('aria-current')).toBe('true');
    expect(document.activeElement).toBe(current);
    expect(ui.getByRole('heading', { level: 3 }).textContent).toBe('General');

    await fireEvent.click(within(navigation).getByRole('button', { name: 'Output' }));
    expect(world.store.settingsOpen).toBe('output');
    expect(ui.getByRole('heading', { level: 3 }).textContent).toBe('Output');
    await fireEvent.click(ui.getByRole('button', { name: 'Close settings' }));
    expect(world.store.settingsOpen).toBeNull();
  });

  it('closes by Escape and by a click on the backdrop, not by a click inside', async () => {
    const { world, dialog } = await openAt('general');
    await fireEvent.click(dialog);
    expect(world.store.settingsOpen).toBe('general');
    await fireEvent.click(dialog.parentElement!);
    expect(world.store.settingsOpen).toBeNull();
    world.store.settingsOpen = 'input';
    await settle();
    await fireEvent.keyDown(screen.getByRole('dialog', { name: 'Settings' }), { key: 'Escape' });
    expect(world.store.settingsOpen).toBeNull();
  });

  it('the "Update failed" chip opens it at About, with the reason', async () => {
    const world = pageWorld();
    Object.assign(world.updates, {
      info: { flavour: 'website', version: '0.9.21', updates: true },
      status: 'error',
      available: { version: '0.9.22' },
      error: 'The signature does not match',
    });
    render(MainPage, { props: { store: world.store, updates: world.updates } });
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Update failed' }));
    const dialog = await screen.findByRole('dialog', { name: 'Settings' }, { timeout: 5000 });
    expect(world.store.settingsOpen).toBe('about');
    expect(dialog.textContent).toContain("Couldn't install 0.9.22: The signature does not match");
  });
});

describe('General', () => {
  it('the launch menu and the quit question save at once', async () => {
    const { world, ui } = await openAt('general');
    const launch = ui.getByRole('combobox', { name: 'When Quillmere starts' });
    expect(options(launch)).toEqual(['Connect my characters', 'Show the Connect window']);
    expect(ui.getByText('Characters ticked "connect at launch" (Settings › Characters › Edit) connect on their own.')).toBeTruthy();
    await choose(launch, 'picker');
    await fireEvent.click(ui.getByRole('switch', { name: 'Ask before quitting' }));
    expect(await savedSoon(world)).toMatchObject({ showPickerAtLaunch: true, confirmQuit: false });
    expect(ui.getAllByRole('row')).toHaveLength(13);
  });
});

describe('Appearance', () => {
  it('"Reset to recommended" appears for a changed zoom alone and puts the zoom back', async () => {
    const { world, ui } = await openAt('appearance');
    expect(ui.getByText('Recommended look')).toBeTruthy();
    const zoom = ui.getByRole('slider', { name: 'Zoom' });
    await slide(zoom, 1.3);
    expect(ui.getByText('130%')).toBeTruthy();
    // The zoom changes when the slider is let go.
    expect(world.store.data.settings.appearance.zoom).toBe(1);
    await slide(zoom, 1.3, true);
    expect(world.store.data.settings.appearance.zoom).toBe(1.3);
    await fireEvent.click(ui.getByRole('button', { name: 'Reset to recommended' }));
    expect(world.store.data.settings.appearance).toEqual(defaultAppearance());
    expect(ui.getByText('Recommended look')).toBeTruthy();
    expect(ui.getByText('100%')).toBeTruthy();
    expect((await savedSoon(world)).appearance).toEqual(defaultAppearance());
  });

  it('a font neither shipped nor found here shows as "Another font…"; a name with a comma is not taken', async () => {
    const { world, ui } = await openAt('appearance', pageWorld(), (settings) => (settings.appearance.font = 'Iosevka Term'));
    const menu = ui.getByRole('combobox', { name: 'Font' });
    expect(options(menu)).toEqual(['JetBrains Mono (recommended)', 'Cascadia Code', 'Another font…']);
    expect(select(menu).value).toBe('other:');
    const field = ui.getByRole('textbox', { name: 'Font name' }) as HTMLInputElement;
    expect(field.value).toBe('Iosevka Term');
    expect(ui.getByText('From this computer.')).toBeTruthy();

    for (const [typed, font] of [
      ['Consolas, x', 'Iosevka Term'],
      ['', 'Iosevka Term'],
      [' Fira Mono ', 'Fira Mono'],
    ]) {
      await fireEvent.input(field, { target: { value: typed } });
      expect(world.store.data.settings.appearance.font, typed).toBe(font);
    }
    await choose(menu, 'Cascadia Code');
    expect(world.store.data.settings.appearance.font).toBe('Cascadia Code');
    expect(ui.getByText('Comes with Quillmere.')).toBeTruthy();
    expect(ui.queryByRole('textbox', { name: 'Font name' })).toBeNull();
    // Choosing "Another font…" again takes the field's text.
    await choose(menu, 'other:');
    expect(world.store.data.settings.appearance.font).toBe('Fira Mono');
  });

  it('"Mine" copies the theme\'s accent until the picker moves; "The theme\'s" clears it', async () => {
    const { world, ui } = await openAt('appearance');
    const accent = themeById('quillmere').colors.accent;
    const picker = ui.getByLabelText('Accent colour', { selector: 'input[type="color"]' }) as HTMLInputElement;
    expect(picker.value).toBe(accent);
    await fireEvent.click(ui.getByRole('radio', { name: 'Mine' }));
    expect(world.store.data.settings.appearance.accent).toBe(accent);
    await fireEvent.input(picker, { target: { value: '#3366CC' } });
    expect(world.store.data.settings.appearance.accent).toBe('#3366cc');
    await fireEvent.click(ui.getByRole('radio', { name: "The theme's" }));
    expect(world.store.data.settings.appearance.accent).toBeNull();
    expect(picker.value).toBe(accent);
  });

  it('theme, game colours, size and line spacing take what is chosen; the preview holds the six lines', async () => {
    const { world, ui } = await openAt('appearance');
    const themes = within(ui.getByRole('radiogroup', { name: 'Theme' })).getAllByRole('radio');
    expect(themes.map((radio) => (radio as HTMLInputElement).labels?.[0].textContent?.replace(/\s+/g, ' ').trim().split(' ')[0])).toEqual([
      'Quillmere',
      'Midnight',
      'Daylight',
      'High',
      'Nord',
      'Dracula',
    ]);
    await fireEvent.click(ui.getByRole('radio', { name: /^Nord/ }));
    await fireEvent.click(ui.getByRole('radio', { name: /^Vivid/ }));
    await slide(ui.getByRole('slider', { name: 'Size' }), 21);
    await slide(ui.getByRole('slider', { name: 'Line spacing' }), 1.63);
    expect(world.store.data.settings.appearance).toMatchObject({ theme: 'nord', palette: 'vivid', fontSize: 21, lineHeight: 1.65 });
    expect(ui.getByText('21px')).toBeTruthy();
    expect(ui.getByText('1.65')).toBeTruthy();
    const preview = ui.getByRole('group', { name: 'Preview' });
    expect(preview.children).toHaveLength(6);
    expect(ui.getByRole('button', { name: 'Reset to recommended' })).toBeTruthy();
  });
});

describe('Input', () => {
  it('a stored history size the menu does not offer is an extra choice; the arrow hint follows the choice', async () => {
    const { world, ui } = await openAt('input', pageWorld(), (settings) => (settings.input.historySize = 300));
    expect(options(ui.getByRole('combobox', { name: 'Commands remembered' }))).toEqual(['50', '100', '200', '300', '500', '1000']);
    expect(select(ui.getByRole('combobox', { name: 'Commands remembered' })).value).toBe('300');
    expect(ui.getByText(/^↑ and ↓ go through your commands/)).toBeTruthy();
    await choose(ui.getByRole('combobox', { name: 'Arrow keys' }), 'move');
    expect(ui.getByText('Up, down, left and right walk your character. Ctrl+↑ and Ctrl+↓ go through your commands.')).toBeTruthy();
    expect((await savedSoon(world)).input.arrows).toBe('move');
  });

  it('turning history off empties the saved history; turning it on writes every open tab', async () => {
    const { world, ui } = await openAt('input');
    const tab = world.store.tabs[0];
    tab.history.push('look', 'north');
    const remember = ui.getByRole('switch', { name: 'Remember command history' });
    world.store.data.history = { 'dovetide/-': ['old'] };
    await fireEvent.click(remember);
    expect(world.store.data.history).toEqual({});
    await settle();
    expect(world.host.files.history).toEqual({});
    await fireEvent.click(remember);
    expect(world.store.data.history).toEqual({ 'dovetide/-': ['look', 'north'] });
    expect(world.store.data.settings.input.saveHistory).toBe(true);
  });
});

describe('Output', () => {
  it('link confirmation is off while links are; the meter goes through the store', async () => {
    const { world, ui } = await openAt('output', pageWorld(), (settings) => (settings.output.links = false));
    const confirm = ui.getByRole('switch', { name: 'Ask before opening a link' }) as HTMLInputElement;
    expect(confirm.disabled).toBe(true);
    await fireEvent.click(ui.getByRole('switch', { name: 'Make web links clickable' }));
    expect(confirm.disabled).toBe(false);
    const refreshed = vi.spyOn(world.store.tabs[0], 'refreshMeter');
    await fireEvent.click(ui.getByRole('switch', { name: 'Damage meter' }));
    expect(refreshed).toHaveBeenCalled();
    expect(options(ui.getByRole('combobox', { name: 'Scrollback' }))).toEqual(['2,000', '5,000', '10,000', '20,000', '50,000']);
    expect(await savedSoon(world)).toMatchObject({ meter: false, output: { links: true } });
  });
});

describe('Characters', () => {
  it('lists the built-in game first; Edit closes Settings and opens the editor on a copy', async () => {
    const world = pageWorld([mud('Elsewhere', 'Ann', 'Bob')]);
    const { ui } = await openAt('characters', world);
    const text = ui.getByRole('heading', { level: 3 }).parentElement!.parentElement!.textContent!;
    expect(text).toMatch(/Dovetide\s*No characters saved yet\. Log in, and Quillmere offers to remember them\.[\s\S]*Elsewhere\s*Ann, Bob/);
    await fireEvent.click(ui.getAllByRole('button', { name: 'Edit' })[1]);
    expect(world.store.settingsOpen).toBeNull();
    const profile = world.store.data.profiles[1];
    expect(world.store.editing).toEqual(profile);
    expect(world.store.editing).not.toBe(profile);
    expect(world.store.editing!.characters[0]).not.toBe(profile.characters[0]);
    expect(await screen.findByRole('dialog', { name: 'Edit Elsewhere' }, { timeout: 5000 })).toBeTruthy();
  });
});

describe('Logs', () => {
  it('prunes at once with the new number of days; "Always" deletes nothing', async () => {
    const { world, ui } = await openAt('logs');
    await settle();
    const before = world.host.count('logs_prune');
    const keep = ui.getByRole('combobox', { name: 'Keep logs for' });
    expect(options(keep)).toEqual(['Always', '90 days', '30 days']);
    await choose(keep, '30');
    expect(world.host.calls.filter((call) => call.cmd === 'logs_prune').slice(before)).toEqual([{ cmd: 'logs_prune', args: { days: 30 } }]);
    await choose(keep, '0');
    expect(world.host.count('logs_prune')).toBe(before + 1);
    await fireEvent.click(ui.getByRole('switch', { name: 'Keep daily logs' }));
    expect((ui.getByRole('switch', { name: 'Also save logs with colour (HTML)' }) as HTMLInputElement).disabled).toBe(true);
    expect(await savedSoon(world)).toMatchObject({ logDays: 0, logging: false });
  });
});

describe('the desktop folders', () => {
  it('Sound and Logs name the folders the host gives, and the usual ones until it has answered', async () => {
    const { world, ui } = await openAt('sound');
    const packs = () =>
      ui
        .getByText(/^Sounds come from the MUD/)
        .textContent!.replace(/\s+/g, ' ')
        .trim();
    expect(packs()).toBe(
      "Sounds come from the MUD, from your actions and from scripts. Sound packs go in ~/Documents/Quillmere/sounds, in a folder named after the MUD's profile.",
    );
    world.updates.info = {
      flavour: 'website',
      version: '0.9.21',
      updates: true,
      sounds: '/srv/docs/Quillmere/sounds',
      logs: '~/Dokumente/Quillmere/logs',
    };
    await settle();
    expect(packs()).toContain("Sound packs go in /srv/docs/Quillmere/sounds, in a folder named after the MUD's profile.");
    world.store.settingsOpen = 'logs';
    await settle();
    expect(ui.getByText(/one file per character per day/).textContent).toBe('~/Dokumente/Quillmere/logs: one file per character per day.');
  });
});

describe('the web client', () => {
  const web = () => pageWorld([], { desktop: false });

  it('has no Logs, no zoom, no desktop shortcuts and no sound folder', async () => {
    const { world, ui } = await openAt('logs', web());
    expect(within(ui.getByRole('navigation')).queryByRole('button', { name: 'Logs' })).toBeNull();
    expect(ui.getByRole('heading', { level: 3 }).textContent).toBe('General');
    expect(ui.getAllByRole('row')).toHaveLength(11);
    expect(ui.getByText('Alt+1–9')).toBeTruthy();
    expect(ui.queryByText('Ctrl+F')).toBeNull();
    world.store.settingsOpen = 'appearance';
    await settle();
    expect(ui.queryByRole('slider', { name: 'Zoom' })).toBeNull();
    world.store.settingsOpen = 'sound';
    await settle();
    expect(ui.getByText('Sounds come from the MUD, from your actions and from scripts.').textContent).not.toContain('Sound packs');
    expect(ui.getAllByRole('slider').map((slider) => slider.getAttribute('aria-label'))).toEqual([
      'Master volume',
      'Ambience volume',
      'Effects volume',
      'Music volume',
    ]);
    world.store.settingsOpen = 'about';
    await settle();
    expect(ui.getByText(/^Made for/).textContent).toBe('Made for Dovetide.');
  });
});

describe('About', () => {
  it.each([
    ['ready', { version: '0.9.22' }, 'Quillmere 0.9.22 is ready.', ['Install it']],
    ['none', null, 'You have the newest version.', ['Check now']],
    ['downloading', { version: '0.9.22' }, 'Downloading 0.9.22…', []],
  ] as const)('%s: the update line and its buttons', async (status, available, text, buttons) => {
    const world = pageWorld();
    Object.assign(world.updates, { info: { flavour: 'website', version: '0.9.21', updates: true }, status, available });
    const { ui } = await openAt('about', world);
    expect(ui.getByText(text, { exact: false })).toBeTruthy();
    const shown = ['Install it', 'Check now'].filter((name) => ui.queryByRole('button', { name }));
    expect(shown).toEqual(buttons);
  });

  it('Check now and Install it reach the update store; Dovetide opens the game site', async () => {
    const world = pageWorld();
    Object.assign(world.updates, { info: { flavour: 'website', version: '0.9.21', updates: true }, status: 'error', error: 'offline' });
    const check = vi.spyOn(world.updates, 'check');
    const { ui } = await openAt('about', world);
    expect(ui.getByText('Version 0.9.21')).toBeTruthy();
    expect(ui.getByText("Couldn't check for updates: offline", { exact: false })).toBeTruthy();
    await fireEvent.click(ui.getByRole('button', { name: 'Check now' }));
    expect(check).toHaveBeenCalledOnce();
    Object.assign(world.updates, { status: 'ready', available: { version: '0.9.22' } });
    await tick();
    await fireEvent.click(ui.getByRole('button', { name: 'Install it' }));
    expect(world.updates.prompt).toBe(true);
    await fireEvent.click(ui.getByRole('button', { name: 'Dovetide' }));
    expect(world.page.events).toContain('open https://dovetide.example');
    expect(ui.getByText(/^Made for/).textContent).toBe('Made for Dovetide, and happy to play other MUDs too.');
  });

  it.each([
    ['a failed fetch', () => Promise.reject(new TypeError('Failed to fetch'))],
    ['a missing file', () => Promise.resolve(new Response('not found', { status: 404 }))],
    ['a page in its place', () => Promise.resolve(new Response('<!doctype html>', { status: 200 }))],
  ])('the licence list after %s says why it is missing', async (_, answer) => {
    vi.stubGlobal('fetch', answer);
    const { ui } = await openAt('about');
    expect(
      await ui.findByText("The licence list is made when Quillmere is built, so it isn't here in this development copy."),
    ).toBeTruthy();
  });
});
