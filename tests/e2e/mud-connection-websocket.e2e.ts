import { describe } from 'vitest';
import { WebSocket as NodeWebSocket } from 'ws';
import { WebSocketTransport, type SocketFactory } from '../../web/core/connection/websocket-transport';
import { connectionCases, type ProbeDriver } from './support/connection-cases';
import { MudProbe, type ProbeMethod } from './support/mud-probe';

// Node has no WebSocket of its own: the ws client stands in for the browser's. ws also raises a
// failed socket's error as an event, which must have a listener.
const nodeSocket: SocketFactory = (url, protocol) => {
  const socket = new NodeWebSocket(url, protocol);
  socket.on('error', () => {});
  return socket as unknown as WebSocket;
};

function nodeDriver(): ProbeDriver {
  let probe: MudProbe | null = null;
  return {
    async start(address) {
      probe = new MudProbe(() => new WebSocketTransport(address.url, nodeSocket), false);
    },
    async call<T>(method: ProbeMethod, ...args: unknown[]): Promise<T> {
      // A structured copy, as the desktop driver's answers are.
      return structuredClone((probe![method] as (...a: unknown[]) => unknown).apply(probe, args)) as T;
    },
  };
}

describe('the MUD connection over a WebSocket in Node', () => {
  connectionCases(nodeDriver);
});
