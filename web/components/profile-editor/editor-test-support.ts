// The profile editor over a store with a fake host, and the few ways its tests reach into it.
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { tick } from 'svelte';
import { vi } from 'vitest';
import { newCharacter, newProfile, type Character, type MudProfile } from '../../core/profiles/profiles';
import { defaultStoreData } from '../../core/store/store-data';
import { testStore, type TestStore } from '../../core/store/test-support';
import ProfileEditor from './ProfileEditor.svelte';

export const copy = <T>(value: T): T => JSON.parse(JSON.stringify(value));

export const character = (id: string, name: string, over: Partial<Character> = {}): Character => ({
  ...newCharacter(name, false),
  id,
  ...over,
});

/** A stored MUD "m" with the characters Ann (c1, password rejected) and Bo (c2). */
export function mud(): MudProfile {
  return {
    ...newProfile(),
    id: 'm',
    name: 'Mud',
    connection: { kind: 'telnet', host: 'mud.test', port: 4000, tls: false },
    characters: [character('c1', 'Ann', { passwordRejected: true }), character('c2', 'Bo')],
  };
}

export interface Opened extends TestStore {
  dialog: HTMLElement;
  unmount: () => void;
}

/** Stores `profiles`, opens the editor on `editing` (a deep copy as the Connect dialog makes). */
export function openEditor(
  profiles: MudProfile[],
  editing: MudProfile,
  options: { desktop?: boolean; canUseTelnet?: boolean } = {},
): Opened {
  const { desktop = true, canUseTelnet = desktop } = options;
  const t = testStore({ desktop });
  t.store.data = copy({ ...defaultStoreData(), profiles });
  t.store.loaded = true;
  t.store.editing = copy(editing);
  const { unmount } = render(ProfileEditor, { store: t.store, canUseTelnet });
  return { ...t, dialog: screen.getByRole('dialog'), unmount };
}

export function field(label: string | RegExp, within_: HTMLElement = document.body): HTMLInputElement {
  return within(within_).getByLabelText(label) as HTMLInputElement;
}

export async function type(input: HTMLInputElement, value: string): Promise<void> {
  await fireEvent.input(input, { target: { value } });
}

export function button(name: string | RegExp, within_: HTMLElement = document.body): HTMLButtonElement {
  return within(within_).getByRole('button', { name }) as HTMLButtonElement;
}

/** The group of the named character. */
export function characterGroup(name: string): HTMLElement {
  return screen.getByRole('group', { name });
}

export async function press(key: string, options: KeyboardEventInit = {}): Promise<void> {
  await fireEvent.keyDown(document.activeElement ?? document.body, { key, ...options });
  await tick();
}

/** Clicks Save and waits until the editor closed or shows an error. */
export async function save(t: TestStore): Promise<void> {
  await fireEvent.click(button('Save'));
  await vi.waitFor(() => {
    if (t.store.editing !== null && errorText() === null) throw new Error('still saving');
  });
  await tick();
}

export const errorText = (): string | null => screen.queryByRole('alert')?.textContent ?? null;

export const secretCalls = (t: TestStore): string[] =>
  t.host.calls.filter((call) => call.cmd.startsWith('secret_')).map((call) => `${call.cmd} ${call.args.account}`);

/** One animation frame, when a dialog takes the focus. */
export const frame = (): Promise<void> => new Promise((done) => requestAnimationFrame(() => done()));
