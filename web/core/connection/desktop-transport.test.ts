import { describe, expect, it, vi } from 'vitest';
import { Channel } from '../host';
import { DesktopTcpTransport, type DesktopHost, type TcpEvent } from './desktop-transport';
import type { TransportHandlers } from './transport';

/** A host whose tcp_connect answers only when the test says so. */
function fakeHost() {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  let answer!: { resolve(id: number): void; reject(text: string): void };
  const host: DesktopHost = {
    Channel,
    invoke<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
      calls.push({ cmd, args });
      if (cmd !== 'tcp_connect') return Promise.resolve(null as T);
      return new Promise<T>((resolve, reject) => {
        answer = { resolve: (id) => resolve(id as T), reject };
      });
    },
  };
  let index = 0;
  return {
    host,
    /** The later calls, without tcp_connect. */
    sent: () => calls.filter((c) => c.cmd !== 'tcp_connect').map((c) => [c.cmd, c.args]),
    connectArgs: () => calls[0].args,
    event: (message: TcpEvent) => (calls[0].args.onEvent as Channel<TcpEvent>).receive(index++, message),
    answer: async (id: number) => {
      answer.resolve(id);
      await Promise.resolve();
    },
    reject: async (text: string) => {
      answer.reject(text);
      await new Promise((r) => setTimeout(r, 0));
    },
  };
}

function recorder() {
  const seen: unknown[][] = [];
  const handlers: TransportHandlers = {
    open: () => seen.push(['open']),
    data: (bytes) => seen.push(['data', Array.from(bytes)]),
    close: (reason) => seen.push(reason === undefined ? ['close'] : ['close', reason]),
  };
  return { seen, handlers };
}

function start() {
  const fake = fakeHost();
  const events = recorder();
  const transport = new DesktopTcpTransport('mud.example', 4000, true, fake.host);
  transport.connect(events.handlers);
  return { fake, events, transport };
}

describe('DesktopTcpTransport', () => {
  it('asks the host for the connection with its channel', () => {
    const { fake } = start();
    expect(fake.connectArgs()).toMatchObject({ host: 'mud.example', port: 4000, tls: true });
    expect(fake.connectArgs().onEvent).toBeInstanceOf(Channel);
  });

  it('sends what was sent before the id arrived, in order, before later sends', async () => {
    const { fake, transport } = start();
    transport.send(Uint8Array.of(1));
    transport.send(Uint8Array.of(2, 3));
    transport.send(Uint8Array.of(4));
    expect(fake.sent()).toEqual([]);
    await fake.answer(7);
    transport.send(Uint8Array.of(5));
    expect(fake.sent()).toEqual([
      ['tcp_send', { id: 7, data: [1] }],
      ['tcp_send', { id: 7, data: [2, 3] }],
      ['tcp_send', { id: 7, data: [4] }],
      ['tcp_send', { id: 7, data: [5] }],
    ]);
  });

  it('closed before the id arrived: sends nothing, then closes the id at once', async () => {
    const { fake, events, transport } = start();
    transport.send(Uint8Array.of(1));
    transport.close();
    await fake.answer(3);
    expect(fake.sent()).toEqual([['tcp_close', { id: 3 }]]);
    expect(events.seen).toEqual([]);
  });

  it('a close event before the id: the close handler once, and the late id is closed', async () => {
    const { fake, events, transport } = start();
    fake.event({ event: 'close', data: 'the server refused the connection' });
    fake.event({ event: 'data', data: [1] });
    await fake.answer(9);
    transport.send(Uint8Array.of(1));
    expect(events.seen).toEqual([['close', 'the server refused the connection']]);
    expect(fake.sent()).toEqual([['tcp_close', { id: 9 }]]);
  });

  it('hands open, data and close on, a close without reason as none', async () => {
    const { fake, events } = start();
    await fake.answer(1);
    fake.event({ event: 'open' });
    fake.event({ event: 'data', data: Uint8Array.of(104, 105) });
    fake.event({ event: 'data', data: [255, 0] });
    fake.event({ event: 'close', data: null });
    expect(events.seen).toEqual([['open'], ['data', [104, 105]], ['data', [255, 0]], ['close']]);
  });

  it('after the page closes it, nothing is reported and nothing more is sent', async () => {
    const { fake, events, transport } = start();
    await fake.answer(2);
    fake.event({ event: 'open' });
    transport.close();
    fake.event({ event: 'data', data: [1] });
    fake.event({ event: 'close', data: 'the connection was lost' });
    transport.send(Uint8Array.of(1));
    expect(events.seen).toEqual([['open']]);
    expect(fake.sent()).toEqual([['tcp_close', { id: 2 }]]);
  });

  it.each([
    { closedFirst: false, seen: [['close', 'not allowed']] },
    { closedFirst: true, seen: [] },
  ])('a rejected tcp_connect (closed first: $closedFirst) reports $seen', async ({ closedFirst, seen }) => {
    const { fake, events, transport } = start();
    if (closedFirst) transport.close();
    await fake.reject('not allowed');
    expect(events.seen).toEqual(seen);
  });

  it('a handler that throws does not stop later deliveries', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = fakeHost();
    const seen: number[][] = [];
    const transport = new DesktopTcpTransport('h', 1, false, fake.host);
    transport.connect({
      open: () => {},
      data: (bytes) => {
        seen.push(Array.from(bytes));
        if (seen.length === 1) throw new Error('boom');
      },
      close: () => seen.push([]),
    });
    await fake.answer(1);
    fake.event({ event: 'open' });
    fake.event({ event: 'data', data: [1] });
    fake.event({ event: 'data', data: [2] });
    fake.event({ event: 'close', data: null });
    expect(seen).toEqual([[1], [2], []]);
    expect(errors).toHaveBeenCalledOnce();
    errors.mockRestore();
  });
});
