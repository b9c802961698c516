// One game link carrying raw telnet bytes; it knows nothing of telnet.

/** What a transport reports back to its connection. */
export interface TransportHandlers {
  /** The link is up (at most once). */
  open(): void;
  /** One received block, in arrival order. */
  data(bytes: Uint8Array): void;
  /** The link ended or could not be made: at most once, and never after the page's own `close`. No reason means an ordinary end. */
  close(reason?: string): void;
}

export interface Transport {
  /** Starts the link. */
  connect(handlers: TransportHandlers): void;
  /** Sends one block, or drops it silently when the link cannot take it. */
  send(bytes: Uint8Array): void;
  /** Ends the link from the page's side; no handler is called again. */
  close(): void;
}
