// The loopback game server of the flood benches: each client that connects is handed to the
// bench, which writes the transcript to it itself, at once or at a pace.
import { createServer, type Socket } from 'node:net';

/** How often the paced writer tops the socket up. */
const TICK_MS = 10;

export interface FloodServer {
  host: string;
  port: number;
  /** The next client to connect, in the order they connect. */
  next(): Promise<Socket>;
  /**
   * Closes the clients that connected but were never asked for: a client of an earlier run that
   * connected again (once its link was cut) must not be handed to the next run as its own.
   */
  forgetWaiting(): void;
  close(): void;
}

export async function floodServer(host: string): Promise<FloodServer> {
  // Clients may connect before the bench asks for them (two tabs at once), or after.
  const arrived: Socket[] = [];
  const waiting: ((socket: Socket) => void)[] = [];
  const server = createServer((socket) => {
    socket.on('error', () => {});
    socket.on('data', () => {});
    const taker = waiting.shift();
    if (taker) taker(socket);
    else arrived.push(socket);
  });
  await new Promise<void>((done) => server.listen(0, host, done));
  return {
    host,
    port: (server.address() as { port: number }).port,
    next: () => {
      const socket = arrived.shift();
      return socket ? Promise.resolve(socket) : new Promise<Socket>((done) => waiting.push(done));
    },
    forgetWaiting: () => {
      for (const socket of arrived.splice(0)) socket.destroy();
    },
    close: () => server.close(),
  };
}

/**
 * Writes the bytes at `rate` bytes a second (as fast as the peer takes them, when slower), giving
 * up after `limit` ms. Answers when the first byte went and when the last was due at that rate:
 * a client that reads too slowly is behind from then on, as it would be behind a real game.
 */
export async function paced(socket: Socket, bytes: Uint8Array, rate: number, limit = Infinity): Promise<{ start: number; due: number }> {
  const start = Date.now();
  let sent = 0;
  while (sent < bytes.length && Date.now() - start < limit) {
    const due = Math.min(bytes.length, Math.ceil(((Date.now() - start + TICK_MS) / 1000) * rate));
    if (due > sent && !socket.write(bytes.subarray(sent, due))) {
      const drained = new Promise((done) => socket.once('drain', done));
      const left = limit - (Date.now() - start);
      await (Number.isFinite(left) ? Promise.race([drained, new Promise((r) => setTimeout(r, left))]) : drained);
    }
    sent = Math.max(sent, due);
    await new Promise((r) => setTimeout(r, TICK_MS));
  }
  return { start, due: start + (bytes.length / rate) * 1000 };
}
