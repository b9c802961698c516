// One game link carrying raw telnet bytes (it knows nothing of telnet), and the choice between the
// host's TCP and a WebSocket.
import { DesktopTcpTransport } from './desktop-transport';
import { WebSocketTransport } from './websocket-transport';

/**
 * Where a transport connects: the shape of a profile's connection record, a raw TCP/TLS
 * address for the desktop host or a WebSocket address.
 */
export type TransportTarget = { kind: 'telnet'; host: string; port: number; tls: boolean } | { kind: 'websocket'; url: string };

/** What a transport reports to its connection. */
export interface TransportHandlers {
  /** The link is up; called at most once. */
  open(): void;
  /**
   * One received block, in arrival order, with when it arrived (ms on the transport's own
   * monotonic clock) when the transport knows; the flood guard dates the block by it. `heldMs`:
   * how long the transport held reading back (the page was behind) before this read.
   */
  data(bytes: Uint8Array, at?: number, heldMs?: number): void;
  /** The link ended or could not be made; at most once, and never after the page's own `close`. No reason: an ordinary end. */
  close(reason?: string): void;
}

export interface Transport {
  /** Starts the link. */
  connect(handlers: TransportHandlers): void;
  /** Sends one block, or drops it silently when the link cannot take it. */
  send(bytes: Uint8Array): void;
  /** Ends the link from the page's side; no handler is called after it. */
  close(): void;
}

/** A WebSocket transport for a WebSocket address, the desktop host's TCP for anything else. */
export function createTransport(connection: TransportTarget): Transport {
  if (connection.kind === 'websocket') return new WebSocketTransport(connection.url);
  return new DesktopTcpTransport(connection.host, connection.port, connection.tls);
}

/** Whether the link is encrypted: TLS for a TCP address, "wss:" (exactly) for a WebSocket one. */
export function isSecureConnection(connection: TransportTarget): boolean {
  if (connection.kind === 'websocket') return connection.url.startsWith('wss:');
  return connection.tls;
}
