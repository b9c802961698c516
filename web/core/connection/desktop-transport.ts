// A game link through the desktop host's tcp_connect, tcp_send and tcp_close, with the
// host's events arriving in order on an event channel.
import { Channel, invoke } from '../host';
import type { Transport, TransportHandlers } from './transport';

/** One message of the host on a connection's channel. */
export type TcpEvent =
  | { event: 'open' }
  /** `at`: when the host read it, in ms of its monotonic clock; `held`: ms it held reading back before. */
  | { event: 'data'; data: Uint8Array | number[]; at?: number; held?: number }
  | { event: 'close'; data: string | null };

/** The host as the transport uses it; tests give a fake one. */
export interface DesktopHost {
  invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T>;
  Channel: new (handler: (message: TcpEvent) => void) => object;
}

const realHost: DesktopHost = { invoke, Channel };

function ignore(): void {}

export class DesktopTcpTransport implements Transport {
  /** The host's connection id: null until it is known, and again after the end. */
  private id: number | null = null;
  private closed = false;
  /** Blocks sent before the id was known, oldest first. */
  private queue: number[][] = [];

  constructor(
    readonly host: string,
    readonly port: number,
    readonly tls: boolean,
    private readonly hostApi: DesktopHost = realHost,
  ) {}

  connect(handlers: TransportHandlers): void {
    this.closed = false;
    const onEvent = new this.hostApi.Channel((message) => {
      if (this.closed) return;
      if (message.event === 'open') {
        handlers.open();
      } else if (message.event === 'data') {
        handlers.data(message.data instanceof Uint8Array ? message.data : Uint8Array.from(message.data), message.at, message.held);
      } else {
        this.closed = true;
        this.id = null;
        handlers.close(message.data ?? undefined);
      }
    });
    this.hostApi.invoke<number>('tcp_connect', { host: this.host, port: this.port, tls: this.tls, onEvent }).then(
      (id) => {
        if (this.closed) {
          this.hostApi.invoke('tcp_close', { id }).catch(ignore);
          return;
        }
        this.id = id;
        const waiting = this.queue;
        this.queue = [];
        for (const data of waiting) this.hostApi.invoke('tcp_send', { id, data }).catch(ignore);
      },
      (error: unknown) => {
        if (this.closed) return;
        this.closed = true;
        handlers.close(String(error));
      },
    );
  }

  send(bytes: Uint8Array): void {
    if (this.closed) return;
    const data = Array.from(bytes);
    if (this.id === null) this.queue.push(data);
    else this.hostApi.invoke('tcp_send', { id: this.id, data }).catch(ignore);
  }

  close(): void {
    this.closed = true;
    this.queue = [];
    if (this.id !== null) this.hostApi.invoke('tcp_close', { id: this.id }).catch(ignore);
    this.id = null;
  }
}
