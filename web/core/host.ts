// The page's side of the desktop host: command calls, ordered event channels from the host,
// the window's close request, window destroy, zoom and link opening. In a plain browser
// `isDesktop` is false and nothing here is called.

import { arrivals, type SliceQueue } from './slice-queue';

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface HostGlobal {
  __qmDesktop?: boolean;
  __qmHost?: HostReceiver;
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
}

const scope = globalThis as unknown as HostGlobal;

/** True inside the desktop app: the host marks the page before any script runs. */
export const isDesktop: boolean = scope.__qmDesktop === true;
export const canUseTelnet: boolean = isDesktop;
export const canSavePasswords: boolean = isDesktop;

/** Commands whose answer is raw bytes travel through the app's own scheme, not the JSON bridge. */
const BYTE_COMMANDS = new Set(['sound_read', 'sound_fetch']);
/**
 * The saved documents and the logs' text travel through the scheme too, as JSON text: the script
 * message handler copies and converts a large value several times on its way (seconds for a few
 * MB), and a flood's log appends are megabytes each. A loaded document comes back as bytes, the way
 * byte answers do.
 */
const SCHEME_POSTS = new Set(['profiles_save', 'history_save', 'log_append']);
const DOCUMENT_LOADS = new Set(['profiles_load', 'history_load']);
const IPC_PATH = '/__qm/ipc/';

const utf8 = new TextDecoder();

/** In a push batch, the length that marks a part as absent. */
const NO_PART = 0xffffffff;

/**
 * An ordered event channel: the host numbers its messages from 0 and the page delivers them
 * strictly in index order, holding back early ones; the end marker carries the next index.
 */
export class Channel<T = unknown> {
  readonly id: number;
  private expected = 0;
  private readonly early = new Map<number, T>();
  private endAt: number | null = null;

  constructor(private readonly handler: (message: T) => void) {
    this.id = nextChannelId++;
    openChannels.set(this.id, this as Channel<unknown>);
  }

  /** Takes one numbered message from the host. */
  receive(index: number, message: T): void {
    if (index < this.expected) return;
    if (index !== this.expected) {
      this.early.set(index, message);
      return;
    }
    this.deliver(message);
    this.expected += 1;
    while (this.early.has(this.expected)) {
      const next = this.early.get(this.expected) as T;
      this.early.delete(this.expected);
      this.deliver(next);
      this.expected += 1;
    }
    this.endIfDone();
  }

  /** The host's end marker: no message with this index or later follows. */
  end(nextIndex: number): void {
    this.endAt = nextIndex;
    this.endIfDone();
  }

  get ended(): boolean {
    return !openChannels.has(this.id);
  }

  toJSON(): { __qmChannel: number } {
    return { __qmChannel: this.id };
  }

  private deliver(message: T): void {
    try {
      this.handler(message);
    } catch (error) {
      console.error('event channel handler failed', error);
    }
  }

  private endIfDone(): void {
    if (this.endAt !== null && this.expected >= this.endAt) {
      openChannels.delete(this.id);
      this.early.clear();
    }
  }
}

let nextChannelId = 1;
const openChannels = new Map<number, Channel<unknown>>();

/** Plain JSON for the bridge: byte arrays become lists of numbers, channels their reference. */
function toWire(args: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(args)) {
    if (value instanceof Uint8Array) out[key] = Array.from(value);
    else if (value instanceof Channel) out[key] = value.toJSON();
    else out[key] = value;
  }
  return out;
}

/** The text of a failure: the host rejects with its own text, the page throws errors. */
export function rejectionText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Calls one host command; rejects with the host's error text unchanged. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  if (BYTE_COMMANDS.has(cmd)) return (await invokeBytes(cmd, args)) as T;
  if (DOCUMENT_LOADS.has(cmd)) return JSON.parse(utf8.decode(await invokeBytes(cmd, args))) as T;
  if (SCHEME_POSTS.has(cmd)) return (await (await invokeScheme(cmd, args)).json()) as T;
  const handler = scope.webkit?.messageHandlers?.qm;
  if (!handler) throw 'the desktop host is not available';
  try {
    return (await handler.postMessage({ cmd, args: toWire(args) })) as T;
  } catch (error) {
    throw rejectionText(error);
  }
}

/** Byte answers on their way, by the number the call gave the host for its answer; null when they were lost. */
const awaitedBytes = new Map<number, (bytes: Uint8Array | null) => void>();
let nextAnswer = 1;

/**
 * The call goes through the app's own scheme; its bytes come back apart, through the page
 * extension, before the scheme's empty answer says they have been sent.
 */
async function invokeBytes(cmd: string, args: Record<string, unknown>): Promise<Uint8Array> {
  const answer = nextAnswer++;
  const arrived = new Promise<Uint8Array | null>((take) => awaitedBytes.set(answer, take));
  try {
    const response = await invokeScheme(cmd, args, `?answer=${answer}`);
    if (response.status !== 204) throw 'the host answered without its bytes';
    const bytes = await arrived;
    if (bytes === null) throw 'the bytes of the answer were lost on their way to the page';
    return bytes;
  } finally {
    awaitedBytes.delete(answer);
  }
}

/** One byte answer from the host (null when the page extension could not read it); one that no call awaits is dropped. */
function takeBytes(answer: number, bytes: Uint8Array | null): void {
  awaitedBytes.get(answer)?.(bytes instanceof Uint8Array ? bytes : null);
}

async function invokeScheme(cmd: string, args: Record<string, unknown>, query = ''): Promise<Response> {
  // A string body: WebKitGTK crashes on Blob bodies.
  const response = await fetch(IPC_PATH + cmd + query, { method: 'POST', body: JSON.stringify(toWire(args)) });
  if (!response.ok) throw await response.text();
  return response;
}

/** What the host calls into the page (the names are the host's too, in bridge_names.h). */
interface HostReceiver {
  deliver(batch: Uint8Array): Promise<void>;
  takeBytes(answer: number, bytes: Uint8Array | null): void;
  closeRequested(): boolean;
  quitRequested(): boolean;
  downloaded(outcome: DownloadOutcome): void;
}

/** Where the host saved a download of the page, or why it could not. */
export type DownloadOutcome = { path: string } | { error: string };

let downloadHook: ((outcome: DownloadOutcome) => void) | null = null;

/** The host's word on each download the page starts goes to `hook`. */
export function onDownloaded(hook: ((outcome: DownloadOutcome) => void) | null): void {
  downloadHook = hook;
}

let closeHook: (() => void) | null = null;
let quitHook: (() => void) | null = null;

/** The window's close request goes to `hook`, which decides; without a hook the window closes. */
export function onCloseRequested(hook: (() => void) | null): void {
  closeHook = hook;
}

/** A signal to the process (logout, kill) goes to `hook`, which flushes and ends the window; without one it ends at once. */
export function onQuitRequested(hook: (() => void) | null): void {
  quitHook = hook;
}

/**
 * Hands one batch of host pushes to its channels, in slices of the page's arrival queue. Each
 * entry: little-endian 32-bit channel id and index, the message's length and JSON (absent for
 * the end marker), its data's length and bytes (absent when it has none). Settles once the
 * whole batch has been handled: the host sends no more until then, so a game that sends faster
 * than the page reads is slowed at its socket.
 */
function deliver(batch: Uint8Array, queue: SliceQueue = arrivals): Promise<void> {
  const view = new DataView(batch.buffer, batch.byteOffset, batch.byteLength);
  let at = 0;
  const part = (): Uint8Array | null => {
    const size = view.getUint32(at, true);
    at += 4;
    if (size === NO_PART) return null;
    at += size;
    return batch.subarray(at - size, at);
  };
  while (at < batch.length) {
    const id = view.getUint32(at, true);
    const index = view.getUint32(at + 4, true);
    at += 8;
    const json = part();
    const data = part();
    queue.add(() => deliverEntry(id, index, json, data));
  }
  return queue.settled();
}

function deliverEntry(id: number, index: number, json: Uint8Array | null, data: Uint8Array | null): void {
  const channel = openChannels.get(id);
  if (!channel) return;
  if (json === null) {
    channel.end(index);
    return;
  }
  const message = JSON.parse(utf8.decode(json)) as Record<string, unknown>;
  // A copy of its own, so a message that is kept does not keep the whole batch alive.
  if (data !== null) message.data = data.slice();
  channel.receive(index, message);
}

if (isDesktop) {
  scope.__qmHost = {
    deliver: (batch) => deliver(batch),
    takeBytes,
    closeRequested() {
      if (!closeHook) return false;
      closeHook();
      return true;
    },
    quitRequested() {
      if (!quitHook) return false;
      quitHook();
      return true;
    },
    downloaded(outcome) {
      downloadHook?.(outcome);
    },
  };
}

/** Destroys the page's window; the process ends when it is gone. */
export function destroyWindow(): Promise<unknown> {
  return invoke('shell:window.destroy');
}

/** Sets the web view's zoom factor (1 is 100 %). */
export function setZoom(level: number): Promise<unknown> {
  return invoke('shell:webview.set_zoom', { level });
}

/** Opens an http, https, mailto or tel address in the system's handler. */
export function openUrl(url: string): Promise<unknown> {
  return invoke('shell:opener.open_url', { url });
}

/** For tests: feeds host push entries as the host would. */
export const testing = { deliver, takeBytes };
