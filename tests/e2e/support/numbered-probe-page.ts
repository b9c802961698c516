// Bundled by the delivery test and run inside the app's page: a MudConnection over the host's TCP
// whose listener checks, as text arrives, that the lines are "line 0", "line 1", ... in order, and
// notes where each GMCP message, prompt and system line came among them.
import type { ConnectionListener, GmcpMessage } from '../../../web/core/connection/connection-types';
import { DesktopTcpTransport } from '../../../web/core/connection/desktop-transport';
import { MudConnection } from '../../../web/core/connection/mud-connection';
import type { StyledRun } from '../../../web/core/text/styles';
import { numberedLine } from '../../fixtures/scenario-numbered';

export interface NumberedState {
  /** Lines seen, all in order so far unless `fault` says otherwise. */
  lines: number;
  fault: string | null;
  /** "gmcp {value} after N", "prompt after N", "system text after N", in arrival order. */
  events: string[];
}

const state: NumberedState = { lines: 0, fault: null, events: [] };
let open = '';

const listener: ConnectionListener = {
  output(runs: StyledRun[]) {
    const pieces = (open + runs.map((run) => run.text).join('')).split('\n');
    open = pieces.pop() ?? '';
    for (const line of pieces) {
      if (state.fault === null && line !== numberedLine(state.lines)) state.fault = `line ${state.lines} came as ${JSON.stringify(line)}`;
      state.lines += 1;
    }
  },
  gmcp(message: GmcpMessage) {
    state.events.push(`gmcp ${JSON.stringify(message.value)} after ${state.lines}`);
  },
  prompt() {
    // The prompt's own text is the open line; it is not a numbered line.
    state.events.push(`prompt ${open} after ${state.lines}`);
    open = '';
  },
  system(text: string) {
    state.events.push(`system ${text} after ${state.lines}`);
  },
  status() {},
  echo() {},
};

(window as unknown as { __qmNumbered: unknown }).__qmNumbered = {
  start(host: string, port: number): void {
    new MudConnection(
      {
        name: 'Test',
        makeTransport: () => new DesktopTcpTransport(host, port, false),
        client: { name: 'Quillmere', version: '1.2.3' },
        secure: false,
      },
      listener,
    ).connect();
  },
  state: () => ({ lines: state.lines, fault: state.fault, events: state.events.length }),
  events: () => state.events,
};
