import { describe, expect, it } from 'vitest';
import { DesktopTcpTransport } from './desktop-transport';
import { createTransport, isSecureConnection, type TransportTarget } from './transport';
import { WebSocketTransport } from './websocket-transport';

const telnet = (tls: boolean): TransportTarget => ({ kind: 'telnet', host: 'mud.example', port: 4000, tls });
const websocket = (url: string): TransportTarget => ({ kind: 'websocket', url });

describe('createTransport', () => {
  it('gives a WebSocket transport for a WebSocket address', () => {
    const transport = createTransport(websocket('wss://game.example/ws'));
    expect(transport).toBeInstanceOf(WebSocketTransport);
    expect((transport as WebSocketTransport).url).toBe('wss://game.example/ws');
  });

  it.each([telnet(true), { kind: 'raw', host: 'mud.example', port: 4000, tls: true } as unknown as TransportTarget])(
    'gives the host TCP transport for kind $kind',
    (connection) => {
      const transport = createTransport(connection);
      expect(transport).toBeInstanceOf(DesktopTcpTransport);
      expect(transport).toMatchObject({ host: 'mud.example', port: 4000, tls: true });
    },
  );
});

describe('isSecureConnection', () => {
  it.each([
    [websocket('wss://game.example/ws'), true],
    [websocket('ws://game.example/ws'), false],
    [websocket('WSS://GAME.EXAMPLE/WS'), false],
    [telnet(true), true],
    [telnet(false), false],
  ])('%j is secure: %s', (connection, secure) => {
    expect(isSecureConnection(connection)).toBe(secure);
  });
});
