import { constants, deflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { openConnection } from '../../../tests/fixtures/connection-fakes';
import { fakeSlices } from '../../../tests/fixtures/slice-fakes';
import { bytes } from '../../../tests/fixtures/telnet-transcript';
import { GA, IAC, SB, SE, WILL } from '../telnet/telnet-codes';
import { FLOOD_LIMIT, FLOOD_NOTICE, RECEIVE_PIECE } from './mud-connection';

const [MCCP2, GMCP] = [86, 201];
const lines = (from: number, count: number) => Array.from({ length: count }, (_, i) => `line ${from + i} é\r\n`).join('');
const gmcpFrame = (message: string) => bytes(IAC, SB, GMCP, message, IAC, SE);
const compressed = (text: string) => new Uint8Array(deflateSync(text, { finishFlush: constants.Z_SYNC_FLUSH }));

/** Each output costs the page 1 ms, so long reads take several slices of 4 ms. */
function slicedConnection() {
  const slices = fakeSlices(4);
  const fake = openConnection({}, slices.queue);
  fake.listener.onEvent = (line) => {
    if (line.startsWith('output')) slices.job([], '', 1)();
  };
  return { ...fake, slices };
}

/** The records of the reads fed one after another without slicing. */
function unsliced(reads: Uint8Array[], end: boolean): string[] {
  const { link, listener } = openConnection();
  for (const read of reads) link().receive(read);
  if (end) link().end();
  return listener.lines;
}

describe('a connection fed in slices', () => {
  it.each([
    { name: 'one long read of text', reads: [bytes(lines(0, 400))], end: false },
    {
      name: 'text, GMCP and prompts across piece boundaries',
      reads: [
        bytes(IAC, WILL, GMCP),
        bytes(
          lines(0, 60),
          gmcpFrame('Room.Info {"num":1}'),
          'HP 10> ',
          IAC,
          GA,
          lines(60, 90),
          gmcpFrame('Char.Vitals {"hp":9}'),
          'HP 9> ',
          IAC,
          GA,
        ),
        bytes(lines(150, 10)),
      ],
      end: true,
    },
    {
      name: 'a compression start inside a long read',
      reads: [bytes(IAC, WILL, MCCP2), bytes(lines(0, 100), IAC, SB, MCCP2, IAC, SE, compressed(lines(100, 300)))],
      end: true,
    },
  ])('keeps every record of $name in order, over several slices', ({ reads, end }) => {
    const { link, listener, slices } = slicedConnection();
    for (const read of reads) slices.queue.add(() => link().receive(read));
    if (end) slices.queue.add(() => link().end());
    let slicesRun = 0;
    while (slices.task()) slicesRun += 1;
    expect(listener.lines).toEqual(unsliced(reads, end));
    expect(slicesRun).toBeGreaterThan(Math.max(...reads.map((read) => read.length)) / RECEIVE_PIECE / 4);
  });

  it('shows nothing of a read that trips the flood guard, and ends after the text before it', () => {
    const { link, listener, slices } = slicedConnection();
    slices.queue.add(() => link().receive(bytes(lines(0, 300))));
    slices.queue.add(() => link().receive(new Uint8Array(FLOOD_LIMIT).fill(0x61)));
    while (slices.task());
    expect(listener.text()).toBe(lines(0, 300).replaceAll('\r', ''));
    expect(listener.of('system')).toEqual([`system ${FLOOD_NOTICE}`, 'system Disconnected.']);
    expect(link().closed).toBe(true);
  });

  it('drops the rest of a read once the player disconnects between its slices', () => {
    const { conn, link, listener, slices } = slicedConnection();
    slices.queue.add(() => link().receive(bytes(lines(0, 400))));
    slices.task();
    const shown = listener.text().length;
    expect(shown).toBeGreaterThan(0);
    conn.disconnect();
    while (slices.task());
    expect(listener.text().length).toBe(shown);
    expect(listener.lines.at(-1)).toBe('system Disconnected.');
  });
});
