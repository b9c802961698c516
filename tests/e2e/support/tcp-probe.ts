// Runs inside the app's page: the page's real host shim and DesktopTcpTransport, with handlers
// that keep what arrives. Loading it installs this copy of the shim as the page's receiver of
// host pushes, which the test page (having no connections of its own) does not miss.
import { DesktopTcpTransport } from '../../../web/core/connection/desktop-transport';

/** The byte the bench server sends at each offset: a period that no read size divides. */
export const patternByte = (offset: number): number => offset % 251;

interface Link {
  transport: DesktopTcpTransport;
  events: string[];
  received: number[];
  bytes: number;
  /** Whether every block so far began and ended as the pattern says (bench links only). */
  inOrder: boolean;
  openedAt: number | null;
  endedAt: number | null;
}

export interface LinkState {
  events: string[];
  received: number[];
  bytes: number;
  inOrder: boolean;
  ms: number | null;
}

const links: Link[] = [];

const probe = {
  /** Opens a link; `keep` keeps the bytes, else only counts them and checks the pattern. */
  connect(host: string, port: number, tls: boolean, keep: boolean): number {
    const transport = new DesktopTcpTransport(host, port, tls);
    const link: Link = { transport, events: [], received: [], bytes: 0, inOrder: true, openedAt: null, endedAt: null };
    transport.connect({
      open: () => {
        link.events.push('open');
        link.openedAt = performance.now();
      },
      data: (bytes) => {
        if (keep) for (const b of bytes) link.received.push(b);
        else if (bytes[0] !== patternByte(link.bytes) || bytes[bytes.length - 1] !== patternByte(link.bytes + bytes.length - 1))
          link.inOrder = false;
        link.bytes += bytes.length;
        if (link.events[link.events.length - 1] !== 'data') link.events.push('data');
      },
      close: (reason) => {
        link.events.push(reason === undefined ? 'close' : `close:${reason}`);
        link.endedAt = performance.now();
      },
    });
    links.push(link);
    return links.length - 1;
  },
  send(link: number, bytes: number[]): void {
    links[link].transport.send(Uint8Array.from(bytes));
  },
  close(link: number): void {
    links[link].transport.close();
  },
  state(link: number): LinkState {
    const { events, received, bytes, inOrder, openedAt, endedAt } = links[link];
    return { events, received, bytes, inOrder, ms: openedAt !== null && endedAt !== null ? endedAt - openedAt : null };
  },
};

(globalThis as unknown as { __qmTcpProbe: typeof probe }).__qmTcpProbe = probe;
