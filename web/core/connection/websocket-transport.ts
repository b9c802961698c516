// A game link over a binary WebSocket: the web client's, and profiles with a WebSocket address.
import { rejectionText } from '../host';
import { arrivals, type SliceQueue } from '../slice-queue';
import type { Transport, TransportHandlers } from './transport';

export const UNREACHABLE = 'could not reach the server';
const SUBPROTOCOL = 'binary';
const OPEN = 1;

/** Opens a socket; tests give one of their own. */
export type SocketFactory = (url: string, protocol: string) => WebSocket;

const browserSocket: SocketFactory = (url, protocol) => new WebSocket(url, protocol);
const utf8 = new TextEncoder();

export class WebSocketTransport implements Transport {
  private ws: WebSocket | null = null;

  constructor(
    readonly url: string,
    private readonly makeSocket: SocketFactory = browserSocket,
    private readonly slices: Pick<SliceQueue, 'add'> = arrivals,
  ) {}

  connect(handlers: TransportHandlers): void {
    this.close();
    let ended = false;
    const end = (reason?: string) => {
      if (ended) return;
      ended = true;
      this.ws = null;
      handlers.close(reason);
    };
    let ws: WebSocket;
    try {
      ws = this.makeSocket(this.url, SUBPROTOCOL);
    } catch (error) {
      end(rejectionText(error));
      return;
    }
    ws.binaryType = 'arraybuffer';
    this.ws = ws;
    let opened = false;
    // Every event waits its turn in the page's arrival queue, so text is worked through in slices
    // and an end comes after the text before it; none is heard once the page closed the link.
    const arrive = (run: () => void) =>
      this.slices.add(() => {
        if (this.ws === ws) run();
      });
    ws.onopen = () =>
      arrive(() => {
        opened = true;
        handlers.open();
      });
    ws.onmessage = (event) => {
      // Dated by the event's arrival, on the performance clock whichever the socket's kind.
      const at = event.timeStamp > 0 ? event.timeStamp : performance.now();
      const data = event.data as unknown;
      if (data instanceof ArrayBuffer) arrive(() => handlers.data(new Uint8Array(data), at));
      else if (typeof data === 'string') arrive(() => handlers.data(utf8.encode(data), at));
    };
    // After opening, the close that follows an error reports the end.
    ws.onerror = () =>
      arrive(() => {
        if (!opened) end(UNREACHABLE);
      });
    ws.onclose = (event) => arrive(() => end(opened || event.wasClean ? undefined : UNREACHABLE));
  }

  send(bytes: Uint8Array): void {
    // Game bytes never live in shared memory.
    if (this.ws && this.ws.readyState === OPEN) this.ws.send(bytes as Uint8Array<ArrayBuffer>);
  }

  close(): void {
    const ws = this.ws;
    this.ws = null;
    if (!ws) return;
    ws.onopen = ws.onmessage = ws.onerror = ws.onclose = null;
    ws.close();
  }
}
