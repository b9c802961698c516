// How the game's Client.Media messages and Lua's sound operations become play requests and stop
// filters. A text counts only when it is a non-empty string, a number only when it is finite.
import type { JsonValue } from '../connection/connection-types';
import type { LuaOp } from '../lua/lua-bridge-api';
import { isRecord } from '../values';
import type { SoundFilter } from './sound-filter';
import type { SoundChannel, SoundRequest } from './sound-request';

export type LuaSoundOp = Extract<LuaOp, { op: 'sound' }>;

/** Volumes arrive as 0..100. */
const DEFAULT_VOLUME = 50;
const DEFAULT_LOOPS = 1;

type Fields = Record<string, JsonValue | undefined>;

export function messageFields(value: JsonValue): Fields {
  return isRecord(value) ? (value as Fields) : {};
}

export function textField(fields: Fields, name: string): string | undefined {
  const value = Object.hasOwn(fields, name) ? fields[name] : undefined;
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function numberField(fields: Fields, name: string): number | undefined {
  const value = Object.hasOwn(fields, name) ? fields[name] : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

const isAmbience = (fields: Fields): boolean => textField(fields, 'tag')?.toLowerCase() === 'ambience';

/** The members every request and filter may carry; absent ones stay out. */
function optional(fields: Fields, texts: readonly string[], numbers: readonly string[]): Partial<SoundRequest> {
  const out: Record<string, string | number> = {};
  for (const name of texts) {
    const text = textField(fields, name);
    if (text !== undefined) out[name] = text;
  }
  for (const name of numbers) {
    const number = numberField(fields, name);
    if (number !== undefined) out[name] = number;
  }
  return out as Partial<SoundRequest>;
}

function request(fields: Fields, channel: SoundChannel, name: string, url: string | undefined): SoundRequest {
  return {
    channel,
    name,
    ...(url === undefined ? {} : { url }),
    volume: (numberField(fields, 'volume') ?? DEFAULT_VOLUME) / 100,
    loops: numberField(fields, 'loops') ?? DEFAULT_LOOPS,
    ...optional(fields, ['key', 'tag'], ['fadein', 'fadeout', 'start', 'priority']),
    continue: fields.continue !== false,
  };
}

/** Client.Media.Play; `url` is the file's address made from the message's base. */
export function gmcpPlayRequest(value: JsonValue, url: string | undefined): SoundRequest | null {
  const fields = messageFields(value);
  const name = textField(fields, 'name');
  if (name === undefined) return null;
  const channel: SoundChannel = isAmbience(fields) ? 'ambience' : textField(fields, 'type') === 'music' ? 'music' : 'effects';
  return request(fields, channel, name, url);
}

/** Client.Media.Stop. */
export function gmcpStopFilter(value: JsonValue): SoundFilter {
  const fields = messageFields(value);
  const type = textField(fields, 'type');
  const channel: SoundChannel | undefined = isAmbience(fields)
    ? 'ambience'
    : type === 'music'
      ? 'music'
      : type === 'sound'
        ? 'effects'
        : undefined;
  return { ...(channel ? { channel } : {}), ...optional(fields, ['name', 'key', 'tag'], ['priority', 'fadeout']) } as SoundFilter;
}

/** What a Lua sound operation asks for: requests to play and filters to stop, in order. */
export function luaSoundActions(op: LuaSoundOp): { play: SoundRequest | null; stop: SoundFilter[] } {
  const fields = op as Fields;
  const ambience = isAmbience(fields);
  if (op.kind === 'stopsound' || op.kind === 'stopmusic') {
    const channel: SoundChannel = ambience ? 'ambience' : op.kind === 'stopmusic' ? 'music' : 'effects';
    const stop: SoundFilter[] = [{ channel, ...optional(fields, ['name', 'key', 'tag'], ['priority', 'fadeout']) } as SoundFilter];
    // A bare stop of sounds ends every effect and every ambience sound of the tab.
    const bare = ['name', 'key', 'tag'].every((member) => textField(fields, member) === undefined);
    if (op.kind === 'stopsound' && bare) stop.push({ channel: 'ambience', ...optional(fields, [], ['fadeout']) } as SoundFilter);
    return { play: null, stop };
  }
  if (typeof op.name !== 'string' || op.name === '') return { play: null, stop: [] };
  const channel: SoundChannel = ambience ? 'ambience' : op.kind === 'music' ? 'music' : 'effects';
  return { play: request(fields, channel, op.name, textField(fields, 'url')), stop: [] };
}
