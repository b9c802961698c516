// @vitest-environment happy-dom
import { cleanup, fireEvent, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { builtInProfile, newProfile } from '../../core/profiles/profiles';
import { button, characterGroup, field, frame, mud, openEditor, press, type } from './editor-test-support';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const question = () => screen.queryByText('Discard your changes?');

describe('the dialog', () => {
  it('is a modal dialog named by its title, which follows the name', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    expect([t.dialog.getAttribute('aria-modal'), screen.getByRole('dialog', { name: 'Edit Mud' })]).toEqual(['true', t.dialog]);
    await type(field('MUD name'), 'Mire');
    screen.getByRole('dialog', { name: 'Edit Mire' });
  });

  it('is titled "Add a MUD" for a profile not stored yet', () => {
    openEditor([builtInProfile()], newProfile());
    screen.getByRole('dialog', { name: 'Add a MUD' });
  });

  it('takes the focus into the name field and gives it back where it was on closing', async () => {
    const opener = document.body.appendChild(document.createElement('button'));
    opener.focus();
    const t = openEditor([builtInProfile(), mud()], mud());
    await frame();
    expect(document.activeElement).toBe(field('MUD name'));
    await press('Escape');
    flushSync();
    expect(t.store.editing).toBeNull();
    t.unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it('keeps Tab and Shift+Tab inside', async () => {
    openEditor([builtInProfile(), mud()], mud());
    button('Save').focus();
    await press('Tab');
    expect(document.activeElement).toBe(button('Close'));
    await press('Tab', { shiftKey: true });
    expect(document.activeElement).toBe(button('Save'));
    document.body.focus();
    await press('Tab');
    expect(document.activeElement).toBe(button('Close'));
  });

  it('moves the focus to a new character’s name, and after a removal to "Add character"', async () => {
    openEditor([builtInProfile(), mud()], mud());
    await fireEvent.click(button('Add character'));
    const names = screen.getAllByLabelText('Name');
    expect(document.activeElement).toBe(names.at(-1));
    button('Remove', characterGroup('Bo')).focus();
    await fireEvent.click(button('Remove', characterGroup('Bo')));
    expect(document.activeElement).toBe(button('Add character'));
  });
});

describe('closing', () => {
  it.each([
    ['Escape', () => press('Escape')],
    ['✕', () => fireEvent.click(button('Close'))],
  ])('%s closes an unchanged editor at once', async (_, close) => {
    const t = openEditor([builtInProfile(), mud()], mud());
    await close();
    expect(t.store.editing).toBeNull();
  });

  it.each([
    ['a changed field', () => type(field('MUD name'), 'Mire')],
    ['a typed password', () => type(field(/^Password/, characterGroup('Bo')), 'pw')],
    ['a ticked box', () => fireEvent.click(field('Auto-login', characterGroup('Bo')))],
    ['a switched kind', () => fireEvent.click(field('WebSocket'))],
  ])('with %s, Escape asks, Escape again hides the question, and Discard closes', async (_, change) => {
    const t = openEditor([builtInProfile(), mud()], mud());
    await change();
    const from = field('MUD name');
    from.focus();
    await press('Escape');
    expect([question() !== null, document.activeElement]).toEqual([true, button('Keep editing')]);
    await press('Escape');
    expect([question(), document.activeElement, t.store.editing !== null]).toEqual([null, from, true]);
    await fireEvent.click(button('Close'));
    await fireEvent.click(button('Discard'));
    expect([t.store.editing, t.host.count('secret_set')]).toEqual([null, 0]);
  });

  it('"Keep editing" hides the question and keeps every change', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    await type(field('MUD name'), 'Mire');
    await fireEvent.click(button('Close'));
    await fireEvent.click(button('Keep editing'));
    expect([question(), field('MUD name').value, t.store.editing!.name]).toEqual([null, 'Mire', 'Mire']);
    button('Save');
  });

  it('Cancel closes a changed editor without asking', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    await type(field('MUD name'), 'Mire');
    await fireEvent.click(button('Cancel'));
    expect([t.store.editing, t.store.data.profiles[1].name]).toEqual([null, 'Mud']);
  });

  it('leaves Escape to the delete question while it is open', async () => {
    const t = openEditor([builtInProfile(), mud()], mud());
    await type(field('MUD name'), 'Mire');
    await fireEvent.click(button('Delete this MUD'));
    await press('Escape');
    expect([question(), t.store.asking?.title, t.store.editing !== null]).toEqual([null, 'Delete Mire?', true]);
  });
});
