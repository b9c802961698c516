// Runs inside the app's page: calls the sound commands through the page's own host shim, so
// byte answers take the same road as the sound library's, and keeps what came back.
import { invoke, rejectionText } from '../../../web/core/host';

export interface SoundAnswer {
  /** The bytes, for answers small enough to hand back whole. */
  bytes?: number[];
  /** How many bytes came, whether the answer was a byte array, and how long the call took. */
  length?: number;
  isBytes?: boolean;
  ms: number;
  /** The first and last byte, and a sum of all bytes modulo 2^32, to check large answers. */
  first?: number;
  last?: number;
  sum?: number;
  json?: unknown;
  error?: string;
}

const WHOLE_LIMIT = 4096;

async function call(cmd: string, args: Record<string, unknown>): Promise<SoundAnswer> {
  const start = performance.now();
  try {
    const answer = await invoke<unknown>(cmd, args);
    const ms = performance.now() - start;
    if (!(answer instanceof Uint8Array)) return { json: answer, ms };
    let sum = 0;
    for (let i = 0; i < answer.length; i += 1) sum = (sum + answer[i]) >>> 0;
    return {
      isBytes: true,
      length: answer.length,
      ms,
      first: answer[0],
      last: answer[answer.length - 1],
      sum,
      bytes: answer.length <= WHOLE_LIMIT ? Array.from(answer) : undefined,
    };
  } catch (error) {
    return { error: rejectionText(error), ms: performance.now() - start };
  }
}

(globalThis as unknown as { __qmSoundProbe: unknown }).__qmSoundProbe = { call };
