// @vitest-environment happy-dom
import { cleanup, fireEvent, screen, within } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { tick } from 'svelte';
import { mud, pageWorld } from '../page/test-world.svelte';
import { settle, show } from '../page/page-test-support';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const speaker = () => screen.getByRole('button', { name: /^Sound/ });
const press = (key: string, init: KeyboardEventInit = {}) =>
  fireEvent.keyDown(window, { key, code: init.code ?? key, bubbles: true, cancelable: true, ...init });

describe('the speaker button', () => {
  it.each([
    { case: 'default', muted: false, quiet: true, trouble: false, title: 'Sound (Ctrl+M mutes)', name: 'Sound', dot: 'quiet' },
    { case: 'quiet switch off', muted: false, quiet: false, trouble: false, title: 'Sound (Ctrl+M mutes)', name: 'Sound', dot: null },
    { case: 'muted', muted: true, quiet: true, trouble: false, title: 'Sound is muted (Ctrl+M)', name: 'Sound (muted)', dot: null },
    {
      case: 'muted with a problem',
      muted: true,
      quiet: true,
      trouble: true,
      title: "Some sounds couldn't be played",
      name: 'Sound (muted)',
      dot: 'trouble',
    },
  ])('$case: "$title", $dot dot', async ({ muted, quiet, trouble, title, name, dot }) => {
    const world = await show(pageWorld());
    world.store.data.settings.audio.muted.master = muted;
    world.store.data.settings.audio.quietInBackground = quiet;
    world.store.audioChanged();
    if (trouble) world.store.tabs[0].soundProblem('Sound "a.ogg" isn\'t available here.');
    await settle();
    const button = speaker();
    expect(button.getAttribute('title')).toBe(title);
    expect(button.getAttribute('aria-label')).toBe(name);
    expect(button.querySelector('[data-testid="sound-trouble-dot"]') !== null).toBe(dot === 'trouble');
    const quietDot = button.querySelector('[data-testid="sound-quiet-dot"]');
    expect(quietDot !== null).toBe(dot === 'quiet');
    if (quietDot) expect(quietDot.getAttribute('title')).toBe('Quiet in background is on');
  });

  it('Ctrl+M turns the icon muted and removes the quiet dot; the warning dot follows the active tab', async () => {
    const world = await show(pageWorld([mud('Realm', 'Bob')]));
    world.store.open('dovetide', null);
    world.store.pickerOpen = false;
    await settle();
    const before = speaker().querySelector('path')!.getAttribute('d');
    press('m', { code: 'KeyM', ctrlKey: true });
    await settle();
    expect(speaker().getAttribute('title')).toBe('Sound is muted (Ctrl+M)');
    expect(speaker().querySelector('path')!.getAttribute('d')).not.toBe(before);
    expect(speaker().querySelector('[data-testid="sound-quiet-dot"]')).toBeNull();
    expect(world.store.data.settings.audio.muted.master).toBe(true);

    world.store.tabs[0].soundProblem('Sound "a.ogg" isn\'t available here.');
    await settle();
    expect(speaker().querySelector('[data-testid="sound-trouble-dot"]')).not.toBeNull();
    world.store.open('realm', 'bob');
    await settle();
    expect(speaker().querySelector('[data-testid="sound-trouble-dot"]')).toBeNull();
    world.store.activate(world.store.tabs[0].id);
    await settle();
    expect(speaker().querySelector('[data-testid="sound-trouble-dot"]')).not.toBeNull();
  });
});

describe('the sound menu', () => {
  it('opens with the mixer, the troubles and the hint; Escape and a press outside close it', async () => {
    const world = await show(pageWorld());
    world.store.tabs[0].soundProblem('Sound "a.ogg" isn\'t available here.');
    await fireEvent.click(speaker());
    const menu = screen.getByRole('dialog', { name: 'Sound' });
    expect(speaker().getAttribute('aria-expanded')).toBe('true');
    expect(
      within(menu)
        .getAllByRole('slider')
        .map((range) => range.getAttribute('aria-label')),
    ).toEqual(['Master volume', 'Ambience volume', 'Effects volume', 'Music volume']);
    expect(menu.textContent).toContain("Couldn't be played this session:");
    expect(within(menu).getByRole('listitem').textContent).toBe('Sound "a.ogg" isn\'t available here.');
    expect(menu.textContent).toContain('Ctrl+M mutes everything.');
    expect(within(menu).getByRole('checkbox', { name: 'Quiet when Quillmere is in the background' })).toBeTruthy();

    await fireEvent.pointerDown(menu);
    expect(screen.queryByRole('dialog', { name: 'Sound' })).not.toBeNull();
    press('Escape');
    await tick();
    expect(screen.queryByRole('dialog', { name: 'Sound' })).toBeNull();

    await fireEvent.click(speaker());
    await fireEvent.pointerDown(screen.getByRole('log'));
    expect(screen.queryByRole('dialog', { name: 'Sound' })).toBeNull();
  });
});

describe('the mixer', () => {
  it('a range sets its level at every step; a mute keeps the level and disables the range', async () => {
    const world = await show(pageWorld());
    const applied: unknown[] = [];
    const sound = (world.store as unknown as { sound: { applySettings(s: unknown): void } }).sound;
    sound.applySettings = (settings) => applied.push(settings);
    await fireEvent.click(speaker());
    const menu = screen.getByRole('dialog', { name: 'Sound' });
    const effects = within(menu).getByRole('slider', { name: 'Effects volume' }) as HTMLInputElement;
    expect(effects.value).toBe('80');
    await fireEvent.input(effects, { target: { value: '33' } });
    await fireEvent.input(effects, { target: { value: '34' } });
    expect(world.store.data.settings.audio.effects).toBe(0.34);
    expect(applied).toHaveLength(2);

    const mute = within(menu).getByRole('button', { name: 'Mute Effects' });
    expect([mute.dataset.state, mute.getAttribute('title'), mute.getAttribute('aria-pressed')]).toEqual(['On', 'Mute', 'false']);
    await fireEvent.click(mute);
    expect([mute.dataset.state, mute.getAttribute('title'), mute.getAttribute('aria-pressed')]).toEqual(['Off', 'Unmute', 'true']);
    expect(effects.disabled).toBe(true);
    expect(within(menu).getByText('34')).toBeTruthy();
    expect(world.store.data.settings.audio.muted.effects).toBe(true);
    expect(world.store.data.settings.audio.effects).toBe(0.34);

    await fireEvent.click(within(menu).getByRole('checkbox', { name: 'Quiet when Quillmere is in the background' }));
    expect(world.store.data.settings.audio.quietInBackground).toBe(false);
    expect(applied).toHaveLength(4);
  });
});
