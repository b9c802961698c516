// The records between a tab and its MudConnection, and the clock the connection runs on.
import type { StyledRun } from '../text/styles';
import type { Transport } from './transport';

export type ConnectionStatus = 'disconnected' | 'connecting' | 'connected';

export interface ProtocolFlags {
  /** GMCP is agreed. */
  gmcp: boolean;
  /** An inflater is running and MCCP2 is on. */
  mccp: boolean;
}

/** The output view's size in characters. */
export interface TerminalSize {
  cols: number;
  rows: number;
}

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** One GMCP message from the game. */
export interface GmcpMessage {
  /** The package name exactly as sent. */
  package: string;
  /** Null without data; else the data parsed as JSON, or the data text when it is not JSON. */
  value: JsonValue;
}

/** What the tab supplies for one connection attempt. */
export interface ConnectionOptions {
  /** The MUD's name, used in every message. */
  name: string;
  /** A fresh transport for this attempt. */
  makeTransport: () => Transport;
  /** Sent in the GMCP hello; the name in upper case is the first terminal-type answer. */
  client: { name: string; version: string };
  /** The link is encrypted: sets the MTTS SSL bit. */
  secure: boolean;
  /** Fold sent text to ASCII. */
  ascii?: boolean;
  /** The line limit in bytes. */
  maxLine?: number;
  /** Further `Core.Supports.Set` entries, each a package name, a space and a version ("Room 1"). */
  extraSupports?: readonly string[];
  /** Messages sent right after the hello, in order. */
  extraHello?: ReadonlyArray<readonly [pkg: string, value: JsonValue]>;
}

/** Every callback the connection makes, all on the page's thread; optional ones may be absent. */
export interface ConnectionListener {
  /** The runs of one piece of decoded text (empty when it held only escapes or dropped controls). */
  output(runs: StyledRun[]): void;
  /** The number of lines waiting to be sent. */
  pending?(count: number): void;
  gmcp?(message: GmcpMessage): void;
  /** IAC GA or IAC EOR arrived (after the pacing has counted it). */
  prompt?(): void;
  system(text: string): void;
  /** The link failed ("Disconnected: " and the reason): told as an error, not as news. */
  error?(text: string): void;
  status(status: ConnectionStatus): void;
  /** True: the game echoes, so typed text is a password. */
  echo(on: boolean): void;
  /** One protocol trace line. */
  debug?(text: string): void;
  protocols?(flags: ProtocolFlags): void;
}
