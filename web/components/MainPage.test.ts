// @vitest-environment happy-dom
import { cleanup, fireEvent, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Tab } from '../core/tab/tab.svelte';
import { loadPart, PARTS } from './on-demand/parts';
import { mud, pageWorld } from './page/test-world.svelte';
import { settle, show } from './page/page-test-support';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const tabs = () => within(screen.getByRole('tablist', { name: 'Connections' })).queryAllByRole('tab');
const press = (key: string, init: KeyboardEventInit = {}, target: Element | Window = window) =>
  fireEvent.keyDown(target, { key, code: init.code ?? key, bubbles: true, cancelable: true, ...init });

describe('the main page on a first run', () => {
  it('opens one built-in tab that connects, with the input focused', async () => {
    const world = await show(pageWorld());
    expect(tabs().map((tab) => tab.getAttribute('aria-label'))).toEqual(['Dovetide, connecting']);
    world.transports[0].open();
    await settle();
    const [tab] = tabs();
    expect(tab.getAttribute('aria-label')).toBe('Dovetide, connected');
    expect(tab.getAttribute('tabindex')).toBe('0');
    expect(tab.getAttribute('title')).toBe('Dovetide on Dovetide (Alt+1)');
    expect(screen.getByTestId('status-text').textContent).toBe('Connected');
    expect(screen.getByRole('status', { name: '' }).textContent).toContain('Dovetide: Connected');
    expect(screen.getByRole('log').getAttribute('aria-live')).toBe('polite');
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Command input' }));
    expect(screen.getByRole('button', { name: 'Disconnect' })).toBeTruthy();
  });

  it('shows the welcome note until it is dismissed, which is saved', async () => {
    const world = await show(pageWorld([], { welcomed: false }));
    const note = screen.getByTestId('welcome-note');
    expect(note.textContent).toContain('New to Dovetide? Type a name to create your character.');
    await fireEvent.click(within(note).getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByTestId('welcome-note')).toBeNull();
    expect(world.store.data.settings.welcomed).toBe(true);
  });
});

describe('closing tabs', () => {
  it('asks before closing a connected tab; Escape answers no', async () => {
    const world = await show(pageWorld());
    world.transports[0].open();
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Close Dovetide' }));
    const question = screen.getByRole('alertdialog', { name: 'Close Dovetide?' });
    expect(question.textContent).toContain('Dovetide is still connected; closing the tab disconnects them.');
    await press('Escape');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(tabs()).toHaveLength(1);
    await fireEvent.click(screen.getByRole('button', { name: 'Close Dovetide' }));
    await fireEvent.click(screen.getByRole('button', { name: 'Disconnect and close' }));
    await settle();
    expect(world.store.tabs).toHaveLength(0);
  });

  it('closes a disconnected tab at once; the last one leaves the Connect dialog, which Escape does not close', async () => {
    const world = await show(pageWorld());
    world.transports[0].end('refused');
    (world.store.active as Tab).cancelReconnect();
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Close Dovetide' }));
    await settle();
    expect(screen.queryByRole('alertdialog')).toBeNull();
    const picker = screen.getByRole('dialog', { name: 'Connect' });
    expect(within(picker).queryByRole('button', { name: 'Close' })).toBeNull();
    await press('Escape', {}, picker);
    expect(screen.getByRole('dialog', { name: 'Connect' })).toBeTruthy();
    expect(document.querySelector('.app')!.hasAttribute('inert')).toBe(true);
    expect(screen.getByText('No connections open.')).toBeTruthy();
    const input = document.querySelector<HTMLInputElement>('[data-testid="command"]')!;
    expect(input.disabled).toBe(true);
    expect(input.placeholder).toBe('Not connected');
  });
});

describe('the tab strip', () => {
  it('moves between tabs with the arrows (wrapping), Home and End, one tab reachable by Tab', async () => {
    const world = await show(pageWorld());
    world.store.open('dovetide', null);
    world.store.open('dovetide', null);
    await settle();
    const focusable = () => tabs().filter((tab) => tab.getAttribute('tabindex') === '0');
    expect(focusable()).toEqual([tabs()[2]]);
    for (const [key, index] of [
      ['ArrowRight', 0],
      ['ArrowRight', 1],
      ['End', 2],
      ['Home', 0],
      ['ArrowLeft', 2],
    ] as const) {
      await press(key, {}, document.activeElement?.getAttribute('role') === 'tab' ? (document.activeElement as Element) : tabs()[2]);
      await settle();
      expect(world.store.activeId).toBe(world.store.tabs[index].id);
      expect(document.activeElement).toBe(tabs()[index]);
      expect(focusable()).toEqual([tabs()[index]]);
    }
  });

  it('Alt+2 activates the second tab in the web client; Ctrl+2 is left to the browser', async () => {
    const world = await show(pageWorld());
    world.store.open('dovetide', null);
    world.store.activate(world.store.tabs[0].id);
    await settle();
    expect(await press('2', { code: 'Digit2', ctrlKey: true })).toBe(true);
    expect(world.store.activeId).toBe(world.store.tabs[0].id);
    expect(await press('2', { code: 'Digit2', altKey: true })).toBe(false);
    expect(world.store.activeId).toBe(world.store.tabs[1].id);
  });
});

describe('the Connect dialog', () => {
  it('ticks the only character of a MUD, connects the ticked ones and closes', async () => {
    // Alpha's login watcher can type Ann's name; Beta's watches no name prompt, so a saved password would not be used.
    const watched = { ...mud('Alpha', 'Ann'), login: { ...mud('Alpha').login, name: '^Name:' } };
    const world = pageWorld([watched, mud('Beta', 'Bo', 'Cy')]);
    world.host.handlers.set('secret_get', () => 'hunter2');
    await show(world);
    const picker = screen.getByRole('dialog', { name: 'Connect' });
    const alpha = within(picker).getByRole('region', { name: 'Alpha' });
    const beta = within(picker).getByRole('region', { name: 'Beta' });
    expect(within(alpha).getByRole<HTMLInputElement>('checkbox', { name: /Ann/ }).checked).toBe(true);
    // Auto-login is shown where the watcher will log in, and no saved password is read for it.
    expect(within(alpha).getByText('auto-login')).toBeTruthy();
    expect(within(beta).queryByText('auto-login')).toBeNull();
    expect(world.host.count('secret_get')).toBe(0);
    const betaConnect = within(beta).getByRole<HTMLButtonElement>('button', { name: 'Connect' });
    expect(betaConnect.disabled).toBe(true);
    await fireEvent.click(within(beta).getByRole('checkbox', { name: /Cy/ }));
    await fireEvent.click(within(beta).getByRole('checkbox', { name: /Bo/ }));
    await fireEvent.click(betaConnect);
    await settle();
    expect(world.store.tabs.map((tab) => `${tab.profileId}/${tab.characterId}`)).toEqual(['beta/bo', 'beta/cy']);
    expect(screen.queryByRole('dialog', { name: 'Connect' })).toBeNull();
    expect(document.querySelector('.app')!.hasAttribute('inert')).toBe(false);
  });

  it('does not tick a character that is playing, tags it, and closes on Escape while tabs are open', async () => {
    const world = await show(pageWorld([mud('Alpha', 'Ann')]));
    world.store.pickerOpen = false;
    world.store.open('alpha', 'ann');
    await settle();
    world.transports.at(-1)!.open();
    world.store.pickerOpen = true;
    await settle();
    const picker = screen.getByRole('dialog', { name: 'Connect' });
    expect(within(picker).getByRole<HTMLInputElement>('checkbox', { name: /Ann/ }).checked).toBe(false);
    expect(within(picker).getByText('playing')).toBeTruthy();
    expect(picker.contains(document.activeElement)).toBe(true);
    await press('Escape', {}, document.activeElement as Element);
    expect(screen.queryByRole('dialog', { name: 'Connect' })).toBeNull();
  });
});

describe('the prompts', () => {
  it('quit: names how many are connected, and "Don\'t ask again" turns the question off before quitting', async () => {
    const world = await show(pageWorld());
    world.store.open('dovetide', null);
    await settle();
    for (const transport of world.transports) transport.open();
    world.store.quitPrompt = true;
    await settle();
    const prompt = screen.getByRole('alertdialog', { name: 'Quit Quillmere?' });
    expect(prompt.textContent).toContain('2 characters are still connected.');
    expect(document.activeElement).toBe(within(prompt).getByRole('button', { name: 'Cancel' }));
    await fireEvent.click(within(prompt).getByRole('checkbox', { name: "Don't ask again" }));
    await fireEvent.click(within(prompt).getByRole('button', { name: 'Quit' }));
    await settle();
    expect(world.store.data.settings.confirmQuit).toBe(false);
    expect(world.page.events).toContain('destroy');
  });

  it('link: Escape closes it; "Don\'t ask again" stops asking and opens the address', async () => {
    const world = await show(pageWorld());
    world.store.openLink('https://example.org/x');
    await settle();
    expect(screen.getByRole('alertdialog', { name: 'Open this link?' }).textContent).toContain('https://example.org/x');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
    await press('Escape');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    world.store.openLink('https://example.org/y');
    await settle();
    await fireEvent.click(screen.getByRole('checkbox', { name: "Don't ask again" }));
    await fireEvent.click(screen.getByRole('button', { name: 'Open in browser' }));
    await settle();
    expect(world.store.data.settings.output.confirmLinks).toBe(false);
    expect(world.page.events).toContain('open https://example.org/y');
  });

  it('update: the chip offers it, the question names the characters that disconnect, Escape closes it', async () => {
    const world = await show(pageWorld());
    world.store.open('dovetide', null);
    await settle();
    for (const transport of world.transports) transport.open();
    world.updates.status = 'ready';
    world.updates.available = { version: '1.2.0', notes: 'Faster maps.' };
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Update ready' }));
    const prompt = screen.getByRole('alertdialog', { name: 'Install the update?' });
    expect(prompt.textContent).toContain('Install Quillmere 1.2.0?');
    expect(prompt.textContent).toContain('Faster maps.');
    expect(prompt.textContent).toContain(
      'Quillmere restarts to install it, so 2 characters disconnect. Characters set to connect at launch log back in afterwards.',
    );
    await press('Escape');
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(world.updates.installs).toBe(0);
  });
});

describe('connecting and disconnecting', () => {
  it('disconnects at once with a mouse, and connects again from the same button', async () => {
    const world = await show(pageWorld());
    world.transports[0].open();
    await settle();
    await fireEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
    await settle();
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(world.store.active!.status).toBe('disconnected');
    await fireEvent.click(screen.getByRole('button', { name: 'Connect' }));
    await settle();
    expect(world.transports).toHaveLength(2);
  });

  it('shows "Reconnect now" and "Stop reconnecting" while a reconnect is planned', async () => {
    const world = await show(pageWorld());
    world.transports[0].open();
    await settle();
    world.transports[0].end();
    await settle();
    expect(screen.getByTestId('status-text').textContent).toMatch(/^Reconnecting in \d+s$/);
    expect(tabs()[0].getAttribute('aria-label')).toBe('Dovetide, reconnecting');
    await fireEvent.click(screen.getByRole('button', { name: 'Reconnect now' }));
    await settle();
    expect(world.transports).toHaveLength(2);
  });
});

describe('the command input', () => {
  it('selects the kept line at once on Enter, and never over keys typed after it', async () => {
    const world = await show(pageWorld());
    world.transports[0].open();
    await settle();
    const input = screen.getByRole<HTMLInputElement>('textbox', { name: 'Command input' });
    input.value = 'look';
    await fireEvent.input(input);
    await press('Enter', {}, input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, 4]);
    // A key that lands before the next frame replaces the selection; nothing selects it later.
    input.value = 't';
    input.setSelectionRange(1, 1);
    await fireEvent.input(input);
    await settle();
    expect([input.value, input.selectionStart, input.selectionEnd]).toEqual(['t', 1, 1]);
  });
});

describe('page-wide keys', () => {
  it('Ctrl+, opens and closes Settings; Ctrl+K the automation panel', async () => {
    const world = await show(pageWorld());
    press(',', { code: 'Comma', ctrlKey: true });
    await settle();
    expect(world.store.settingsOpen).toBe('general');
    // The first use loads the part: however long that takes under load, the dialog follows its arrival.
    await loadPart(PARTS.settings);
    await settle();
    expect(screen.getByRole('dialog', { name: 'Settings' })).toBeTruthy();
    press(',', { code: 'Comma', ctrlKey: true });
    await settle();
    expect(world.store.settingsOpen).toBeNull();
    press('k', { code: 'KeyK', ctrlKey: true });
    await settle();
    // The first use compiles the whole panel, its forms and its code editor, not a stand-in.
    await loadPart(PARTS.automation);
    await settle();
    expect(screen.getByRole('complementary', { name: 'Aliases, actions, keys and scripts' })).toBeTruthy();
    press('Escape');
    await settle();
    expect(world.store.panelOpen).toBe(false);
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Command input' }));
  });

  it('Escape closes the open map pane; the game output takes the keyboard focus, named', async () => {
    const world = await show(pageWorld());
    world.store.toggleMap();
    await settle();
    expect(world.store.data.settings.mapOpen).toBe(true);
    press('Escape');
    await settle();
    expect(world.store.data.settings.mapOpen).toBe(false);
    const log = screen.getByRole('log', { name: 'Game output' });
    expect(log.tabIndex).toBe(0);
  });

  it('Ctrl+M mutes, and Ctrl+Shift+D flips the debug view with a line in the tab', async () => {
    const world = await show(pageWorld());
    press('m', { code: 'KeyM', ctrlKey: true });
    expect(world.store.data.settings.audio.muted.master).toBe(true);
    press('D', { code: 'KeyD', ctrlKey: true, shiftKey: true });
    await settle();
    expect(world.store.debug).toBe(true);
    expect(screen.getByText('DEBUG')).toBeTruthy();
    expect(screen.getByRole('log').textContent).toContain('Protocol debug view on (Ctrl+Shift+D to hide).');
  });

  it('Ctrl+Shift+D flips the debug view from the Connect dialog with no tab open, for the next connection', async () => {
    const world = await show(pageWorld());
    world.transports[0].end('refused');
    (world.store.active as Tab).cancelReconnect();
    await fireEvent.click(screen.getByRole('button', { name: 'Close Dovetide' }));
    await settle();
    const picker = screen.getByRole('dialog', { name: 'Connect' });
    await press('D', { code: 'KeyD', ctrlKey: true, shiftKey: true }, picker);
    expect(world.store.debug).toBe(true);
    await fireEvent.click(within(picker).getAllByRole('button', { name: 'Connect without a character' })[0]);
    await settle();
    world.transports.at(-1)!.receive(Uint8Array.of(255, 251, 201));
    await settle();
    expect(screen.getByRole('log').textContent).toContain('← WILL GMCP');
  });
});

describe('parts that load on first use', () => {
  it('offers a reload when Settings fails to load; Close gives the page back', async () => {
    const load = PARTS.settings;
    PARTS.settings = () => Promise.reject(new Error('Failed to fetch dynamically imported module'));
    try {
      const world = await show(pageWorld());
      await fireEvent.click(screen.getByRole('button', { name: 'Settings (Ctrl+,)' }));
      const dialog = await screen.findByRole('alertdialog', { name: "Couldn't open" }, { timeout: 5000 });
      expect(dialog.textContent).toContain(
        "Quillmere was probably updated while it was open. Reloading brings the new version (you'll reconnect).",
      );
      expect(document.querySelector('.app')!.hasAttribute('inert')).toBe(true);
      await fireEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
      await settle();
      expect(world.store.settingsOpen).toBeNull();
      expect(screen.queryByRole('alertdialog')).toBeNull();
      expect(document.querySelector('.app')!.hasAttribute('inert')).toBe(false);
    } finally {
      PARTS.settings = load;
    }
  });
});

describe('the header and the automation panel', () => {
  it('orders the header: update chip, sound menu, map and meter, automation, settings, connection', async () => {
    const world = await show(pageWorld());
    world.store.data.settings.meter = true;
    world.updates.status = 'ready';
    await settle();
    const header = document.querySelector('header.header')!;
    const names = [...header.querySelectorAll(':scope > button, :scope > .sound > button')].map(
      (button) => button.getAttribute('aria-label') ?? button.textContent!.trim(),
    );
    expect(names.slice(names.indexOf('Update ready'))).toEqual([
      'Update ready',
      'Sound',
      'Room map',
      'Damage meter',
      'Aliases, actions, keys and scripts (Ctrl+K)',
      'Settings (Ctrl+,)',
      'Disconnect',
    ]);
  });

  it.each([
    // window width, panel wide, the panel's width, the room the page leaves for it
    [1280, false, '440px', '440px'],
    [1280, true, '720px', '720px'],
    [1100, true, '720px', '440px'],
    [1100, false, '440px', '440px'],
    [600, true, '720px', ''],
  ])('at %i px, wide %s, the panel is %s and the page leaves %s', async (width, wide, panelWidth, room) => {
    const load = PARTS.automation;
    // The panel's own contents play no part in its width.
    PARTS.automation = () => new Promise(() => {});
    try {
      (window as unknown as { happyDOM: { setViewport(size: { width: number; height: number }): void } }).happyDOM.setViewport({
        width,
        height: 800,
      });
      const world = await show(pageWorld());
      world.store.panelOpen = true;
      world.store.panelWide = wide;
      await settle();
      expect(document.querySelector<HTMLElement>('.app > .panel')!.style.width).toBe(panelWidth);
      expect(document.querySelector<HTMLElement>('.app > .body')!.style.marginRight).toBe(room);
    } finally {
      PARTS.automation = load;
    }
  });
});
