// What the profile editor holds while it is open: the copy it edits (the store's `editing`), the
// connection fields of both kinds, the typed passwords, and what saving, deleting and closing do.
import { rejectionText } from '../../core/host';
import { checkEditedProfile, type ConnectionForm } from '../../core/profiles/profile-checks';
import { builtInLoginPatterns, DEFAULT_TELNET_PORT, newCharacter, type Character, type MudProfile } from '../../core/profiles/profiles';
import type { ClientStore } from '../../core/store/client-store.svelte';
import type { TypedPasswords } from '../../core/store/profile-changes';

export class EditorState {
  readonly copy: MudProfile;
  readonly isNew: boolean;
  kind = $state<ConnectionForm['kind']>('telnet');
  address = $state('wss://');
  host = $state('');
  port = $state<number | null>(DEFAULT_TELNET_PORT);
  secure = $state(false);
  /** Typed passwords by character id; never filled from the credential store. */
  passwords = $state<Record<string, string>>({});
  promptsOpen = $state(false);
  error = $state('');
  /** The field the error is about, or "" when it is about none. */
  errorField = $state('');
  saving = $state(false);
  discardQuestion = $state(false);
  readonly #opened: string;

  constructor(
    private readonly store: ClientStore,
    copy: MudProfile,
  ) {
    this.copy = copy;
    this.isNew = !store.data.profiles.some((profile) => profile.id === copy.id);
    const connection = copy.connection;
    this.kind = connection.kind;
    if (connection.kind === 'websocket') this.address = connection.url;
    else ({ host: this.host, port: this.port, tls: this.secure } = connection);
    this.#opened = this.#form();
  }

  get fields(): ConnectionForm {
    return { kind: this.kind, address: this.address, host: this.host, port: this.port, secure: this.secure };
  }

  #form(): string {
    return JSON.stringify([$state.snapshot(this.copy), this.fields]);
  }

  get changed(): boolean {
    return this.#form() !== this.#opened || Object.values(this.passwords).some((password) => password !== '');
  }

  get canDelete(): boolean {
    return !this.isNew && !this.copy.builtIn;
  }

  /** The stored profile already has this character, so a password may be saved for it. */
  isSaved(character: Character): boolean {
    if (this.isNew) return false;
    return this.store.lookup(this.copy.id, character.id)?.character != null;
  }

  addCharacter(): Character {
    const nobodyAtLaunch = !this.store.data.profiles.some((profile) => profile.characters.some((character) => character.connectAtLaunch));
    this.copy.characters.push(newCharacter('', nobodyAtLaunch && this.copy.characters.length === 0));
    // The copy is reactive: the pushed record comes back as its proxy.
    return this.copy.characters.at(-1)!;
  }

  removeCharacter(character: Character): void {
    this.copy.characters = this.copy.characters.filter((candidate) => candidate.id !== character.id);
    delete this.passwords[character.id];
  }

  restorePatterns(): void {
    this.copy.login = builtInLoginPatterns();
  }

  typedPasswords(): TypedPasswords {
    return this.copy.characters.flatMap((character) => {
      const password = this.passwords[character.id] ?? '';
      return password === '' ? [] : [[character.id, password] as const];
    });
  }

  async save(): Promise<void> {
    if (this.saving) return;
    this.error = '';
    this.errorField = '';
    const failed = checkEditedProfile(this.copy, this.fields);
    if (failed !== null) {
      this.error = failed.text;
      this.errorField = failed.field;
      return;
    }
    this.saving = true;
    try {
      await this.store.saveProfile(this.copy, this.typedPasswords());
      this.close();
    } catch (error) {
      this.error = "Couldn't save: " + rejectionText(error);
    } finally {
      this.saving = false;
    }
  }

  async deleteProfile(): Promise<void> {
    const yes = await this.store.confirm(
      `Delete ${this.copy.name}?`,
      "Its saved characters and their passwords go too. This can't be undone.",
      'Delete',
    );
    if (!yes) return;
    await this.store.deleteProfile(this.copy);
    this.close();
  }

  /** The ✕ button and Escape: hide the question, ask it when something changed, or close. */
  dismiss(): void {
    if (this.discardQuestion) this.discardQuestion = false;
    else if (this.changed) this.discardQuestion = true;
    else this.close();
  }

  close(): void {
    // A save that ends after the editor was closed and opened on another profile leaves that one open.
    if (this.store.editing === this.copy) this.store.editing = null;
  }
}
