// A MudConnection with a recording listener, driven the same way in Node and, bundled by
// mud-probe-page.ts, inside the desktop app's page.
import type { GmcpMessage, JsonValue } from '../../../web/core/connection/connection-types';
import { MudConnection } from '../../../web/core/connection/mud-connection';
import type { Transport } from '../../../web/core/connection/transport';
import type { StyledRun } from '../../../web/core/text/styles';
import { RecordingListener } from '../../fixtures/connection-fakes';

const PROBE_CLIENT = { name: 'Quillmere', version: '1.2.3' };

export class MudProbe {
  private readonly listener = new RecordingListener();
  private readonly conn: MudConnection;

  constructor(makeTransport: () => Transport, secure: boolean) {
    this.conn = new MudConnection({ name: 'Test', makeTransport, client: PROBE_CLIENT, secure }, this.listener);
    this.conn.connect();
  }

  /** Every callback but the text, as "kind detail" lines. */
  events(): string[] {
    return this.listener.lines.filter((line) => !line.startsWith('output '));
  }

  text(): string {
    return this.listener.text();
  }

  /** The text's length and its last characters: cheap to ask for often during a long flood. */
  textEnd(count: number): { length: number; end: string } {
    const text = this.listener.text();
    return { length: text.length, end: text.slice(-count) };
  }

  runs(): StyledRun[] {
    return this.listener.runs;
  }

  messages(): GmcpMessage[] {
    return this.listener.messages;
  }

  sendLine(text: string, urgent = false, quiet = false): boolean {
    return this.conn.sendLine(text, urgent, quiet);
  }

  sendGmcp(pkg: string, value?: JsonValue): void {
    this.conn.sendGmcp(pkg, value);
  }

  setSize(cols: number, rows: number): void {
    this.conn.setSize(cols, rows);
  }

  disconnect(): void {
    this.conn.disconnect();
  }
}

/** The probe's operations by name, as a test calls them from outside the page. */
export type ProbeMethod = 'events' | 'text' | 'textEnd' | 'runs' | 'messages' | 'sendLine' | 'sendGmcp' | 'setSize' | 'disconnect';
