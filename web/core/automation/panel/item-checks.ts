// The checks an item passes before the panel saves it, in order, each with its own message. A
// passing item comes back tidied: folder and name trimmed, seconds rounded.
import { isSoundName } from '../../sound/sound-rules';
import { MAX_TIMER_SECONDS, MIN_TIMER_SECONDS, UNTITLED_SCRIPT } from '../items';
import { compilePattern } from '../patterns';
import { isRunawayRegex } from '../runaway';
import { isSlowPattern } from '../slow-pattern';
import { hasPattern, hasSend, type AnyItem, type ItemKind } from './kinds';

export const CHECK_TEXTS = {
  pattern: 'Enter a pattern.',
  runaway:
    'That regex repeats a group that itself repeats, like (a+)+, which can freeze the window on the wrong line. Rewrite it without the nested repeat.',
  invalid: "That regular expression isn't valid.",
  slow: 'That pattern would be too slow to check on every line. Use fewer %N captures in a row, or a simpler regex.',
  seconds: 'Timers run every 1 to 86400 seconds (a day).',
  key: 'Press the key to bind.',
  lua: 'Enter the Lua to run.',
  send: 'Enter what to send.',
  sound: "The sound must be an audio file (.ogg, .mp3, .wav...) inside this MUD's sound folder.",
  action: 'Choose what the action does.',
} as const;

export type CheckResult = { item: AnyItem } | { error: string };

type MatchModeOf = Parameters<typeof compilePattern>[1];
/** Whether a pattern is too slow to check on every line; a timed test by default. */
export type SlowCheck = (pattern: string, match: MatchModeOf) => boolean;

function patternFault(pattern: string, match: MatchModeOf, slow: SlowCheck): string | null {
  if (pattern === '') return CHECK_TEXTS.pattern;
  if (match === 'regex' && isRunawayRegex(pattern)) return CHECK_TEXTS.runaway;
  if (compilePattern(pattern, match) === null) return CHECK_TEXTS.invalid;
  if (slow(pattern, match)) return CHECK_TEXTS.slow;
  return null;
}

/** The item ready to store, or the message of the first check it fails; the input is left alone. */
export function checkItem(kind: ItemKind, input: AnyItem, slow: SlowCheck = isSlowPattern): CheckResult {
  const item = structuredClone(input);
  item.folder = item.folder.trim();
  if ('name' in item) item.name = item.name.trim() || UNTITLED_SCRIPT;
  if (hasPattern(kind) && 'pattern' in item) {
    const fault = patternFault(item.pattern, item.match, slow);
    if (fault) return { error: fault };
  }
  if ('seconds' in item) {
    const seconds = Number(item.seconds);
    if (!Number.isFinite(seconds) || seconds < MIN_TIMER_SECONDS || seconds > MAX_TIMER_SECONDS) return { error: CHECK_TEXTS.seconds };
    item.seconds = Math.floor(seconds + 0.5);
  }
  if ('key' in item && item.key === '') return { error: CHECK_TEXTS.key };
  if (hasSend(kind) && kind !== 'actions' && 'send' in item && item.send.trim() === '') {
    return { error: item.lua ? CHECK_TEXTS.lua : CHECK_TEXTS.send };
  }
  if ('sound' in item) {
    if (item.sound && !isSoundName(item.sound.file)) return { error: CHECK_TEXTS.sound };
    if (item.send.trim() === '' && !item.gag && item.substitute === '' && !item.sound) return { error: CHECK_TEXTS.action };
  }
  return { item };
}

/** Commands from Lua code: its lines trimmed, blank ones dropped, the rest joined by ";". */
export function codeToCommands(code: string): string {
  return code
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== '')
    .join(';');
}
