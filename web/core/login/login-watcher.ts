// Follows one connection attempt's login: answers the prompts with a saved character's name and
// password, or notes what the player types so the tab can offer to save it, and decides when the
// player is in the game. It owns no connection: everything it does goes through the tab's callbacks.
import { isRunawayRegex } from '../automation/runaway';
import type { Character, LoginPatterns } from '../profiles/profiles';
import { autoLoginCharacter, type LoginActions, type LoginWatcherApi, type LoginWatcherFactory } from './login-watcher-api';

/** The unfinished last line is tested as a prompt; only its end is kept. */
export const LOGIN_TAIL_LIMIT = 2048;

export const newNameText = (name: string): string => `${name} doesn't exist here yet. Log in by hand to create it.`;
export const enterPasswordText = (name: string): string => `Enter the password for ${name}.`;

/** Blank, invalid and runaway patterns count as absent; the rest match in any case, line by line. */
export function compileLoginPattern(text: string): RegExp | null {
  if (text.trim() === '' || isRunawayRegex(text)) return null;
  try {
    return new RegExp(text, 'im');
  } catch {
    return null;
  }
}

/**
 * Whether a tab's watcher for this character types its name by itself: the character is logged in
 * automatically (auto-login on, its saved password not rejected) and the profile's name and
 * password prompts are both watched. What the Connect dialog promises as auto-login.
 */
export function sendsName(login: LoginPatterns, character: Character): boolean {
  return autoLoginCharacter(character)?.autoLogin === true && watchesLogin(login);
}

/** Without both the name and the password prompt the watcher is done from the start. */
function watchesLogin(login: LoginPatterns): boolean {
  return compileLoginPattern(login.name) !== null && compileLoginPattern(login.password) !== null;
}

interface SaveOffer {
  name: string;
  password: string;
}

export class LoginWatcher implements LoginWatcherApi {
  private readonly name: RegExp | null;
  private readonly password: RegExp | null;
  private readonly newName: RegExp | null;
  private readonly wrong: RegExp | null;
  private readonly inGame: RegExp | null;
  private readonly elsewhereRe: RegExp | null;
  private line = '';
  private nameSent = false;
  /** The saved password is being fetched or was sent. */
  private passwordSent = false;
  /** Auto-sending has ended for this connection. */
  private stopped = false;
  private awaiting: 'name' | 'password' | null = null;
  private typedName: string | null = null;
  private typedPassword: string | null = null;
  private played: string | null = null;
  /** A hand-typed password went out; the game's answer decides the save offer. */
  private checkingResult = false;
  /** A password went out; the game's next line is its answer. */
  private resultPending = false;
  private atNamePrompt = false;
  private atPasswordPrompt = false;
  private done: boolean;
  private sawLoginPrompt = false;
  private lastLoginPrompt = 0;
  private pendingOffer: SaveOffer | null = null;
  /** Counts typed lines, so a late password lookup knows whether the player answered meanwhile. */
  private typedLines = 0;

  constructor(
    login: LoginPatterns,
    private readonly character: Character | null,
    private readonly getPassword: () => Promise<string | null>,
    private readonly actions: LoginActions,
    private readonly now: () => number = Date.now,
  ) {
    this.name = compileLoginPattern(login.name);
    this.password = compileLoginPattern(login.password);
    this.newName = compileLoginPattern(login.newName);
    this.wrong = compileLoginPattern(login.wrongPassword);
    this.inGame = compileLoginPattern(login.loggedIn);
    this.elsewhereRe = compileLoginPattern(login.elsewhere);
    this.done = !this.watching();
  }

  private get auto(): boolean {
    return this.character !== null && this.character.autoLogin && !this.stopped;
  }

  onText(text: string): void {
    if (this.done && !this.resultPending && !this.checkingResult) {
      this.line = '';
      return;
    }
    const pieces = (this.line + text).split('\n');
    this.line = pieces.pop()!.slice(-LOGIN_TAIL_LIMIT);
    for (const piece of pieces) this.test(piece, true);
    // A prompt seldom ends its line: the tail is tried as soon as it arrives.
    if (this.line !== '') this.test(this.line, false);
  }

  onUserLine(text: string, secret: boolean): void {
    this.line = '';
    this.typedLines += 1;
    if (this.atPasswordPrompt) this.resultPending = true;
    this.atPasswordPrompt = false;
    this.atNamePrompt = false;
    if (this.awaiting === 'name' && !secret && text.trim() !== '') {
      this.typedName = text.trim();
      this.awaiting = null;
    } else if (this.awaiting === 'password' && this.typedName !== null) {
      this.typedPassword = text;
      this.awaiting = null;
      this.checkingResult = true;
    }
  }

  checkTimeout(start: number, firstMs: number, idleMs: number, now = this.now()): void {
    if (this.done) return;
    if (this.sawLoginPrompt ? now - this.lastLoginPrompt >= idleMs : now - start >= firstMs) this.finish();
  }

  markLoggedIn(): void {
    this.atPasswordPrompt = false;
    this.finish();
  }

  expectingPassword(): boolean {
    return this.atPasswordPrompt;
  }

  expectingName(): boolean {
    return this.atNamePrompt && !this.done;
  }

  loggedIn(): boolean {
    return this.done;
  }

  playedName(): string | null {
    return this.played;
  }

  watching(): boolean {
    return this.name !== null && this.password !== null;
  }

  /** Runs the tests on one line (or the tail) in their order; some end the testing. */
  private test(text: string, complete: boolean): void {
    if (this.done && !this.resultPending && !this.checkingResult) return;
    if (this.elsewhereRe?.test(text)) {
      this.resultPending = false;
      if (!this.stopped) {
        this.stopped = true;
        this.actions.elsewhere?.();
      }
      return;
    }
    if (this.inGame?.test(text)) {
      this.resultPending = false;
      this.atPasswordPrompt = false;
      this.atNamePrompt = false;
      this.finish();
    }
    const answer = complete && text.trim() !== '';
    if (this.resultPending && answer) {
      this.resultPending = false;
      if (this.inGame === null && !this.wrong?.test(text)) this.finish();
    }
    if (this.checkingResult && answer) this.judgeTypedLogin(text);
    if (this.passwordSent && this.wrong?.test(text)) {
      this.passwordSent = false;
      this.stopped = true;
      this.actions.rejected();
      return;
    }
    if (this.name?.test(text)) {
      this.namePrompt(complete);
      return;
    }
    if (this.newName?.test(text)) {
      this.notePrompt();
      if (this.nameSent && !this.passwordSent && this.auto) {
        this.stopped = true;
        this.actions.notice(newNameText(this.character!.name));
        return;
      }
    }
    if (this.password?.test(text) && !this.done) this.passwordPrompt();
  }

  private judgeTypedLogin(text: string): void {
    this.checkingResult = false;
    if (!this.wrong?.test(text) && this.typedName !== null && this.typedPassword !== null) {
      this.played = this.typedName;
      const offer = { name: this.typedName, password: this.typedPassword };
      if (this.done) this.actions.offerSave(offer.name, offer.password);
      else this.pendingOffer = offer;
    }
    this.typedName = null;
    this.typedPassword = null;
  }

  /** `complete`: the prompt ended its line, so the tail holds later text, which is kept. */
  private namePrompt(complete: boolean): void {
    this.notePrompt();
    // The last prompt is the one showing: a name prompt ends a password prompt.
    this.atPasswordPrompt = false;
    this.atNamePrompt = true;
    if (this.auto) {
      if (this.nameSent) return;
      this.nameSent = true;
      if (!complete) this.line = '';
      this.actions.send(this.character!.name, false);
    } else {
      this.awaiting = 'name';
    }
  }

  private passwordPrompt(): void {
    this.notePrompt();
    this.atNamePrompt = false;
    this.atPasswordPrompt = true;
    if (this.auto) {
      if (this.nameSent && !this.passwordSent) this.fetchPassword(this.character!.name);
    } else if (this.typedName !== null) {
      this.awaiting = 'password';
    }
  }

  /**
   * A lookup can take minutes (the keyring may wait for an unlock). Its answer is only used while
   * nothing has moved on: a password sent late would reach the game as a name or a command.
   */
  private fetchPassword(name: string): void {
    this.passwordSent = true;
    const typed = this.typedLines;
    const stillAsked = () => !this.stopped && !this.done && this.atPasswordPrompt && this.typedLines === typed;
    void this.getPassword()
      .catch(() => null)
      .then((password) => {
        if (password === null) {
          this.passwordSent = false;
          const asked = stillAsked();
          this.stopped = true;
          if (asked) this.actions.notice(enterPasswordText(name));
          return;
        }
        if (!stillAsked()) {
          // The player has taken over: their answer is theirs to be judged, not the saved password.
          this.passwordSent = false;
          this.stopped = true;
          return;
        }
        this.line = '';
        this.atPasswordPrompt = false;
        this.resultPending = true;
        this.actions.send(password, true);
      });
  }

  private notePrompt(): void {
    this.sawLoginPrompt = true;
    this.lastLoginPrompt = this.now();
  }

  private finish(): void {
    if (this.done) return;
    this.done = true;
    this.actions.loggedIn?.();
    const offer = this.pendingOffer;
    this.pendingOffer = null;
    if (offer) this.actions.offerSave(offer.name, offer.password);
  }
}

/** The factory the page's composition root hands each tab. */
export const makeLoginWatcher: LoginWatcherFactory = (login, character, getPassword, actions) =>
  new LoginWatcher(login, character, getPassword, actions);
