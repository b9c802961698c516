// What a tab needs of its player of Client.Media and Lua sounds.
import type { JsonValue } from '../connection/connection-types';
import type { LuaOp } from '../lua/lua-bridge-api';
import type { SoundRequest } from './sound-request';

export interface MediaPlayerApi {
  /** A new connection attempt: forgets the game's base address and the library's memory. */
  reset(): void;
  /** Finds, loads and plays a sound; never fails to its caller. */
  play(request: SoundRequest): void;
  /** True when the package is one of Client.Media. */
  gmcp(pkg: string, value: JsonValue): boolean;
  /** A sound op of a Lua reply. */
  lua(op: Extract<LuaOp, { op: 'sound' }>): void;
  dispose(): void;
}
