// The web client's own sound download: a direct fetch kept in memory, with no redirects, no
// credentials, at most 50 MB and only what looks like an audio file.
import { looksLikeAudio, MAX_SOUND_BYTES } from './sound-rules';

export const TOO_BIG_TEXT = 'the sound is over 50 MB';
export const NOT_AUDIO_TEXT = "what came back isn't an audio file";

export class DownloadError extends Error {}

/** The body, failing as soon as it is known to be over `limit` bytes. */
export async function readCapped(response: Response, limit: number): Promise<Uint8Array> {
  const declared = Number(response.headers.get('content-length'));
  if (declared > limit) throw new DownloadError(TOO_BIG_TEXT);
  if (!response.body) {
    const whole = new Uint8Array(await response.arrayBuffer());
    if (whole.length > limit) throw new DownloadError(TOO_BIG_TEXT);
    return whole;
  }
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > limit) {
      void reader.cancel().catch(() => {});
      throw new DownloadError(TOO_BIG_TEXT);
    }
    chunks.push(value);
  }
  const body = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    body.set(chunk, at);
    at += chunk.length;
  }
  return body;
}

export type Fetch = (address: string, init: RequestInit) => Promise<Response>;

/** Downloads one sound; fails with the text the player shows. */
export async function downloadSound(fetcher: Fetch, address: string): Promise<Uint8Array> {
  const response = await fetcher(address, { redirect: 'error', credentials: 'omit' });
  if (response.status !== 200) {
    void response.body?.cancel().catch(() => {});
    throw new DownloadError(`the server answered ${response.status}`);
  }
  const body = await readCapped(response, MAX_SOUND_BYTES);
  if (!looksLikeAudio(body)) throw new DownloadError(NOT_AUDIO_TEXT);
  return body;
}
