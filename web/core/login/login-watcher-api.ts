// What a tab needs of the auto-login watcher of one connection attempt.
import type { Character, LoginPatterns } from '../profiles/profiles';

/** The callbacks a login watcher makes. */
export interface LoginActions {
  send(text: string, secret: boolean): void;
  notice(text: string): void;
  rejected(): void;
  offerSave(name: string, password: string): void;
  loggedIn?(): void;
  elsewhere?(): void;
}

/** The auto-login watcher of one connection attempt. */
export interface LoginWatcherApi {
  onText(text: string): void;
  onUserLine(text: string, secret: boolean): void;
  checkTimeout(start: number, firstMs: number, idleMs: number, now?: number): void;
  markLoggedIn(): void;
  expectingPassword(): boolean;
  expectingName(): boolean;
  loggedIn(): boolean;
  playedName(): string | null;
  watching(): boolean;
}

export type LoginWatcherFactory = (
  login: LoginPatterns,
  character: Character | null,
  getPassword: () => Promise<string | null>,
  actions: LoginActions,
) => LoginWatcherApi;

/** No watcher: the login counts as done and neither a name nor a password is expected. */
export const NO_LOGIN_WATCHER: LoginWatcherApi = {
  onText() {},
  onUserLine() {},
  checkTimeout() {},
  markLoggedIn() {},
  expectingPassword: () => false,
  expectingName: () => false,
  loggedIn: () => true,
  playedName: () => null,
  watching: () => false,
};

/** The character a watcher may log in by itself: none once its saved password was rejected. */
export function autoLoginCharacter(character: Character | null): Character | null {
  return character && !character.passwordRejected ? character : null;
}
