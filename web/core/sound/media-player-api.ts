// What a tab needs of its player of Client.Media and Lua sounds.
import type { JsonValue } from '../connection/connection-types';
import type { LuaOp } from '../lua/lua-bridge-api';
import type { SoundRequest } from './sound-request';

export interface MediaPlayerApi {
  /** Stops everything for a new connection. */
  reset(): void;
  /** Finds, loads and plays a sound; never fails to its caller. */
  play(request: SoundRequest): void;
  gmcp(pkg: string, value: JsonValue): void;
  /** A sound op of a Lua reply. */
  lua(op: Extract<LuaOp, { op: 'sound' }>): void;
  dispose(): void;
}
