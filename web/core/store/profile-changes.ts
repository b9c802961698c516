// The store's changes to profiles and characters: offers to save a typed login, and the profile
// editor's saves and deletions, with the saved passwords and histories that go with them.
import { BUILTIN_PROFILE_ID, newCharacter, secretAccount, type Character, type MudProfile } from '../profiles/profiles';
import type { ClientStore } from './client-store.svelte';
import { historyKey } from './store-data';
import type { StoreTab } from '../tab/store-tab';

/** The passwords typed in the profile editor: (character id, password). */
export type TypedPasswords = ReadonlyArray<readonly [characterId: string, password: string]>;

/** The `declinedSaves` entry of a name offered for a profile. */
function declinedKey(profileId: string, name: string): string {
  return `${profileId}/${name.toLowerCase()}`;
}

export function shouldOfferSave(store: ClientStore, profileId: string, name: string): boolean {
  const profile = store.lookup(profileId, null)?.profile;
  if (!profile) return false;
  const lower = name.toLowerCase();
  return (
    !profile.characters.some((character) => character.name.toLowerCase() === lower) &&
    !store.data.declinedSaves.includes(declinedKey(profileId, name))
  );
}

export async function acceptSave(store: ClientStore, tab: StoreTab): Promise<void> {
  const offer = tab.saveOffer;
  const profile = store.lookup(tab.profileId, null)?.profile;
  if (!offer || !profile) return;
  const first = !store.data.profiles.some((candidate) => candidate.characters.some((character) => character.connectAtLaunch));
  const character = newCharacter(offer.name, first);
  profile.characters.push(character);
  if (store.services.canSavePasswords) {
    try {
      await store.services.savePassword(secretAccount(profile, character), offer.password);
    } catch (error) {
      character.autoLogin = false;
      console.error("Couldn't save the password", error);
      tab.system(
        `${offer.name}'s password couldn't be saved in the system's password store, so auto-login is off for them. Settings › Characters can try again.`,
      );
    }
  }
  store.save();
  tab.adoptCharacter(character.id);
}

export function declineSave(store: ClientStore, tab: StoreTab): void {
  const offer = tab.saveOffer;
  if (!offer) return;
  store.data.declinedSaves.push(declinedKey(tab.profileId, offer.name));
  tab.saveOffer = null;
  store.save();
}

/**
 * Stores an edited profile (a plain copy) and the passwords typed for its characters. The passwords
 * are stored first: when one fails, the failure reaches the editor and nothing has been changed or
 * deleted yet, and the passwords this save wrote for characters that were never saved are deleted
 * again, since no profile would own them.
 */
export async function saveProfile(store: ClientStore, profile: MudProfile, passwords: TypedPasswords): Promise<void> {
  const stored = store.lookup(profile.id, null)?.profile ?? null;
  const typed = passwords.flatMap(([id, password]) => {
    const character = profile.characters.find((candidate) => candidate.id === id);
    return character ? [{ character, password }] : [];
  });
  const tried: Character[] = [];
  try {
    for (const { character, password } of typed) {
      tried.push(character);
      await store.services.savePassword(secretAccount(profile, character), password);
    }
  } catch (error) {
    // The failed one too: a store can fail after it wrote.
    const unsaved = tried.filter((character) => !stored?.characters.some((old) => old.id === character.id));
    for (const character of unsaved) await store.services.deleteSavedPassword(secretAccount(profile, character));
    throw error;
  }
  for (const { character } of typed) character.passwordRejected = false;

  if (stored) {
    const removed = stored.characters.filter((old) => !profile.characters.some((kept) => kept.id === old.id));
    for (const character of removed) {
      await store.services.deleteSavedPassword(secretAccount(stored, character));
      delete store.data.history[historyKey(stored.id, character.id)];
    }
    // The editor never overwrites automation or Lua storage; the stored profile is dropped, so its records move.
    profile.automation = stored.automation;
    profile.storage = stored.storage;
    for (const character of profile.characters) {
      const before = stored.characters.find((old) => old.id === character.id);
      if (!before) continue;
      character.automation = before.automation;
      character.storage = before.storage;
    }
  }
  const index = store.data.profiles.findIndex((candidate) => candidate.id === profile.id);
  if (index >= 0) store.data.profiles[index] = profile;
  else store.data.profiles.push(profile);
  store.save();
  for (const tab of store.tabs) if (tab.profileId === profile.id) tab.refreshTitle();
}

export async function deleteProfile(store: ClientStore, profile: MudProfile): Promise<void> {
  if (profile.builtIn || profile.id === BUILTIN_PROFILE_ID) return;
  const stored = store.lookup(profile.id, null)?.profile ?? profile;
  for (const character of stored.characters) await store.services.deleteSavedPassword(secretAccount(stored, character));
  const prefix = `${profile.id}/`;
  for (const key of Object.keys(store.data.history)) if (key.startsWith(prefix)) delete store.data.history[key];
  for (const tab of [...store.tabs]) if (tab.profileId === profile.id) store.close(tab);
  store.data.profiles = store.data.profiles.filter((candidate) => candidate.id !== profile.id);
  store.save();
}
