// One connection attempt to one MUD: received bytes through the flood guard, MCCP2, telnet, UTF-8
// and ANSI to styled runs; GMCP both ways; the window size; command lines paced to the game's reading.
import { systemClock, type TimeoutClock } from '../clock';
import { arrivals, type SliceQueue } from '../slice-queue';
import { MccpInflater } from '../telnet/mccp-inflater';
import { OPT_GMCP, OPT_MCCP2 } from '../telnet/telnet-codes';
import { TelnetParser, type TelnetEvents } from '../telnet/telnet-parser';
import { AnsiParser } from '../text/ansi-parser';
import type { ConnectionListener, ConnectionOptions, ConnectionStatus, JsonValue, TerminalSize } from './connection-types';
import { cleanLine, encodeLine, foldToAscii, frameLine, lineLimit } from './outgoing-line';
import type { Transport } from './transport';

/** More received bytes than this within one flood window disconnect. */
export const FLOOD_LIMIT = 4_194_304;
/** The flood window is fixed: it restarts with the first block this long or longer after its start. */
export const FLOOD_WINDOW = 1000;
/** Outgoing GMCP messages longer than this (package and data, in UTF-16 units) are refused. */
export const GMCP_MAX_SIZE = 4096;
/** At most this many GMCP messages go out within one rate window; more are dropped. */
export const GMCP_RATE = 20;
const GMCP_RATE_WINDOW = 1000;
/** MTTS bits: ANSI colour, UTF-8, 256 colours, true colour; and the SSL bit. */
const MTTS = 269;
const MTTS_SSL = 2048;

/** Most bytes waiting in both queues together. */
export const QUEUE_LIMIT = 16_384;
/** Least time between two queue-full notices. */
export const QUEUE_NOTICE_GAP = 10_000;
/** Bytes the server's input buffer is believed to hold. */
export const SERVER_BUFFER = 480;
/** Time the server is believed to need per line. */
export const LINE_READ_TIME = 250;
/** After this long without a prompt mark, lines count as read without one. */
export const PROMPT_FALLBACK = 6000;
/** Shortest pump delay. */
export const PUMP_MIN_DELAY = 20;
/** A read is worked through in pieces of this many bytes, each its own share of the page's time. */
export const RECEIVE_PIECE = 1024;

export const BASE_GMCP_SUPPORTS: readonly string[] = [
  'Char 1',
  'Char.Items 1',
  'Char.Skills 1',
  'Room 1',
  'Comm.Channel 1',
  'Client.Media 1',
  'Dovetide.Screen 2',
];

export const FLOOD_NOTICE =
  'The MUD sent far more text than any game does (over 4 MB in a second), so Quillmere disconnected to stay responsive.';
export const GMCP_TOO_LONG = "A GMCP message over 4096 characters wasn't sent.";
export const QUEUE_FULL = 'Too many commands are waiting to be sent, so some were dropped. Is something repeating?';

const STREAM = { stream: true };

/** Null for no data, else the data as JSON, else the data text itself. */
function gmcpValue(text: string): JsonValue {
  if (text === '') return null;
  try {
    return JSON.parse(text) as JsonValue;
  } catch {
    return text;
  }
}

export class MudConnection {
  readonly name: string;
  private _status: ConnectionStatus = 'disconnected';
  private _serverEchoes = false;
  private transport: Transport | null = null;
  private inflater: MccpInflater | null = null;
  private decoder = new TextDecoder();
  private readonly ansi = new AnsiParser();
  private telnet: TelnetParser;
  private size: TerminalSize = { cols: 80, rows: 24 };
  /** Times of the GMCP messages sent within the last rate window, oldest first. */
  private readonly gmcpSent: number[] = [];
  private floodStart = -Infinity;
  private floodBytes = 0;

  // Sending: encoded lines waiting, and the model of the server's input buffer.
  private urgent: Uint8Array[] = [];
  private queue: Uint8Array[] = [];
  private queuedBytes = 0;
  /** Sizes of the lines sent and believed not yet read by the server, oldest first. */
  private atServer: number[] = [];
  private atServerBytes = 0;
  private lastRead = 0;
  private promptsMarked = false;
  /** Prompt marks banked, never more than the lines in flight. */
  private acks = 0;
  private lastPrompt = 0;
  private pump: unknown = null;
  private warnedQueue = 0;
  private warnedAscii = false;

  constructor(
    private readonly opts: ConnectionOptions,
    private readonly listener: ConnectionListener,
    private readonly clock: TimeoutClock = systemClock,
    private readonly slices: Pick<SliceQueue, 'follow'> = arrivals,
  ) {
    this.name = opts.name;
    this.telnet = this.newTelnet();
  }

  get status(): ConnectionStatus {
    return this._status;
  }

  /** The game echoes, so typed text is a password. */
  get serverEchoes(): boolean {
    return this._serverEchoes;
  }

  /** Lines waiting in both queues. */
  get pending(): number {
    return this.urgent.length + this.queue.length;
  }

  /** Starts the attempt; only from "disconnected". */
  connect(): void {
    if (this._status !== 'disconnected') return;
    this.clearPending();
    this.atServer = [];
    this.atServerBytes = 0;
    this.floodStart = -Infinity;
    this.floodBytes = 0;
    this.acks = 0;
    this.promptsMarked = false;
    this.warnedAscii = false;
    this.decoder = new TextDecoder();
    this.ansi.reset();
    this.setStatus('connecting');
    this.listener.system(`Connecting to ${this.name}…`);
    const transport = this.opts.makeTransport();
    this.transport = transport;
    // Each handler first checks its transport is still current, so a replaced or closed one is never heard.
    transport.connect({
      open: () => {
        if (this.transport !== transport) return;
        this.setStatus('connected');
        this.listener.system(`Connected to ${this.name}.`);
      },
      data: (bytes, at, heldMs) => {
        if (this.transport !== transport) return;
        const arrived = at ?? this.clock.now();
        if (heldMs) this.heldBack(heldMs, arrived);
        this.receive(transport, bytes, arrived);
      },
      close: (reason) => {
        if (this.transport !== transport) return;
        this.transport = null;
        this.end(reason ? `Disconnected: ${reason}.` : 'Disconnected.', !!reason);
      },
    });
  }

  /** Closes the link at the user's or the tab's wish. */
  disconnect(): void {
    const transport = this.transport;
    if (transport === null) return;
    this.transport = null;
    transport.close();
    this.end('Disconnected.');
  }

  /** Sends one GMCP message; the value, when given, as compact JSON. */
  sendGmcp(pkg: string, value?: JsonValue): void {
    const data = value === undefined ? undefined : JSON.stringify(value);
    this.gmcpOut(pkg, data, pkg.length + (data?.length ?? 0));
  }

  /** Sends a GMCP message written as scripts write it: the package and, after a space, its data. */
  sendGmcpRaw(text: string): void {
    const message = text.trim();
    if (message === '') return;
    const space = message.indexOf(' ');
    if (space < 0) this.gmcpOut(message, undefined, message.length);
    else this.gmcpOut(message.slice(0, space), message.slice(space + 1), message.length);
  }

  addSupports(list: readonly string[]): void {
    if (list.length > 0) this.sendGmcp('Core.Supports.Add', [...list]);
  }

  removeSupports(list: readonly string[]): void {
    if (list.length > 0) this.sendGmcp('Core.Supports.Remove', [...list]);
  }

  /** The output view's size in characters; reported to the game only on a change and while NAWS is on. */
  setSize(cols: number, rows: number): void {
    if (cols === this.size.cols && rows === this.size.rows) return;
    this.size = { cols, rows };
    this.telnet.sendWindowSize();
  }

  /**
   * Queues one command line, urgent ones ahead of the rest; true when it was queued. A quiet line
   * holds a password: it is neither folded nor announced when cut.
   */
  sendLine(text: string, urgent = false, quiet = false): boolean {
    if (this.transport === null || this._status !== 'connected') return false;
    let line = cleanLine(text);
    if (this.opts.ascii && !quiet) line = this.toAscii(line);
    const limit = lineLimit(this.opts.maxLine);
    const { bytes, cut } = encodeLine(line, limit);
    if (cut && !quiet) this.listener.system(`That line was over ${limit} characters, the most ${this.name} takes, so it was cut short.`);
    const framed = frameLine(bytes);
    if (this.queuedBytes + framed.length > QUEUE_LIMIT) {
      const now = this.clock.now();
      if (now - this.warnedQueue > QUEUE_NOTICE_GAP) {
        this.warnedQueue = now;
        this.listener.system(QUEUE_FULL);
      }
      return false;
    }
    // A notice above may have ended the link.
    if (this.transport === null) return false;
    (urgent ? this.urgent : this.queue).push(framed);
    this.queuedBytes += framed.length;
    this.flush();
    this.listener.pending?.(this.pending);
    return true;
  }

  /** Throws the waiting lines away; lines already sent stay in flight. */
  clearPending(): void {
    this.dropQueue();
    this.listener.pending?.(0);
  }

  /** The text folded to printable ASCII; the first loss on a connection is announced. */
  toAscii(text: string): string {
    const folded = foldToAscii(text);
    if (folded.removed && !this.warnedAscii) {
      this.warnedAscii = true;
      this.listener.system(`${this.name} only reads plain English letters, so some characters weren't sent.`);
    }
    return folded.text;
  }

  /** Empties both queues and stops the pump. */
  dropQueue(): void {
    this.urgent = [];
    this.queue = [];
    this.queuedBytes = 0;
    if (this.pump !== null) {
      this.clock.clearTimeout(this.pump);
      this.pump = null;
    }
  }

  /** The pump: counts lines as read by the server, then sends what its input buffer has room for. */
  flush(): void {
    const now = this.clock.now();
    while (this.atServer.length > 0 && now - this.lastRead >= LINE_READ_TIME && this.mayCountRead(now)) {
      this.atServerBytes -= this.atServer.shift() as number;
      this.lastRead += LINE_READ_TIME;
      if (this.acks > 0) this.acks -= 1;
    }
    this.acks = Math.min(this.acks, this.atServer.length);
    // While reading is held back, at most one line's read time is banked.
    if (this.atServer.length > 0 && now - this.lastRead > LINE_READ_TIME) this.lastRead = now - LINE_READ_TIME;
    if (this.atServer.length === 0) this.lastRead = now;

    let sent = false;
    while (this.transport !== null) {
      const from = this.urgent.length > 0 ? this.urgent : this.queue;
      const line = from[0];
      if (line === undefined) break;
      if (this.atServer.length > 0 && this.atServerBytes + line.length > SERVER_BUFFER) break;
      from.shift();
      this.queuedBytes -= line.length;
      this.atServer.push(line.length);
      this.atServerBytes += line.length;
      this.transport.send(line);
      sent = true;
    }
    if (sent) this.listener.pending?.(this.pending);
    if (this.pending > 0 && this.pump === null) {
      this.pump = this.clock.setTimeout(
        () => {
          this.pump = null;
          this.flush();
        },
        Math.max(PUMP_MIN_DELAY, LINE_READ_TIME - (now - this.lastRead)),
      );
    }
  }

  private mayCountRead(now: number): boolean {
    return !this.promptsMarked || this.acks > 0 || now - this.lastPrompt > PROMPT_FALLBACK;
  }

  /**
   * `at`: when the read arrived; every block it holds or inflates to is counted at that time, a
   * plain read as a whole before any of it is shown (`counted`: it was).
   */
  private receive(transport: Transport, bytes: Uint8Array, at: number, counted = false): void {
    let t: Uint8Array | null = bytes;
    while (t !== null && t.length > 0 && this.transport === transport) {
      const inflater: MccpInflater | null = this.inflater;
      if (inflater === null) {
        if (!counted && !this.passesFlood(t.length, at)) return;
        if (t.length > RECEIVE_PIECE) {
          this.receiveInPieces(transport, t, at);
          return;
        }
        t = this.telnet.feed(t);
        if (t === null || this.transport !== transport) return;
        this.inflater = new MccpInflater();
        this.reportProtocols();
        continue;
      }
      const { out, rest, error } = inflater.push(t);
      for (const block of out) {
        if (!this.passesFlood(block.length, at)) return;
        // A start marker inside the compressed stream is outside the protocol: the rest of its block is dropped.
        this.telnet.feed(block);
        if (this.transport !== transport) return;
      }
      if (error !== null) {
        this.inflater = null;
        this.telnet.compressionEnded();
        this.reportProtocols();
        this.listener.system(`Compressed data was corrupt (${error}), so Quillmere disconnected.`);
        this.disconnect();
        return;
      }
      if (rest === null) return;
      this.inflater = null;
      this.telnet.compressionEnded();
      this.listener.debug?.('← MCCP2 compression ended');
      this.reportProtocols();
      t = rest;
      counted = false;
    }
  }

  /** A long plain read in pieces, each a job of its own in the page's arrival queue, right after this one. */
  private receiveInPieces(transport: Transport, bytes: Uint8Array, at: number): void {
    for (let from = 0; from < bytes.length; from += RECEIVE_PIECE) {
      const piece = bytes.subarray(from, from + RECEIVE_PIECE);
      this.slices.follow(() => {
        if (this.transport === transport) this.receive(transport, piece, at, true);
      });
    }
  }

  /**
   * Counts a block against the fixed flood window of the time the game sent it (its read's arrival,
   * not when the page got round to it); disconnects and answers false when it trips.
   */
  private passesFlood(n: number, now: number): boolean {
    this.floodWindowAt(now);
    this.floodBytes += n;
    if (this.floodBytes <= FLOOD_LIMIT) return true;
    this.listener.system(FLOOD_NOTICE);
    this.disconnect();
    return false;
  }

  private floodWindowAt(now: number): void {
    if (now - this.floodStart >= FLOOD_WINDOW) {
      this.floodStart = now;
      this.floodBytes = 0;
    }
  }

  /**
   * The host held reading back for `ms` before this read, as the page was behind. The game's text
   * waited in the socket's buffers meanwhile and now comes in a rush: the window also allows what
   * the limit allows for the part of the hold before the window began, or a game well under the
   * limit would be cut off for our delay. A hold within the window lends nothing: its time is the
   * window's own.
   */
  private heldBack(ms: number, now: number): void {
    this.floodWindowAt(now);
    // The window never begins after `now`, so this is never more than the hold itself.
    const before = this.floodStart - (now - ms);
    if (before > 0) this.floodBytes -= (FLOOD_LIMIT * before) / FLOOD_WINDOW;
  }

  /** Every end of a link comes here exactly once, after the transport was forgotten. */
  private end(line: string, failed = false): void {
    this.clearPending();
    this.show(this.decoder.decode());
    this.inflater?.end();
    this.inflater = null;
    // A fresh machine rather than a reset: a read still being fed when the link ended inside a
    // callback goes on into the old one, whose events are ignored.
    this.telnet = this.newTelnet();
    this.listener.protocols?.({ gmcp: false, mccp: false });
    this.setEcho(false);
    this.setStatus('disconnected');
    if (failed && this.listener.error) this.listener.error(line);
    else this.listener.system(line);
  }

  private newTelnet(): TelnetParser {
    const client = { name: this.opts.client.name.toUpperCase(), mtts: MTTS + (this.opts.secure ? MTTS_SSL : 0) };
    const parser: TelnetParser = new TelnetParser(
      this.telnetEvents(() => parser === this.telnet),
      client,
    );
    return parser;
  }

  private telnetEvents(current: () => boolean): TelnetEvents {
    return {
      data: (bytes) => {
        if (current()) this.show(this.decoder.decode(bytes, STREAM));
      },
      reply: (bytes) => {
        if (current()) this.transport?.send(bytes);
      },
      echo: (on) => {
        if (current()) this.setEcho(on);
      },
      promptEnd: () => {
        if (current()) this.promptMark();
      },
      gmcpState: (on) => {
        if (current()) this.gmcpSwitch(on);
      },
      gmcp: (pkg, text) => {
        if (current()) this.listener.gmcp?.({ package: pkg, value: gmcpValue(text) });
      },
      windowSize: () => this.size,
      debug: (text) => {
        if (current()) this.listener.debug?.(text);
      },
    };
  }

  /** Decoded text to styled runs; a piece with only escapes or dropped controls gives an empty list. */
  private show(text: string): void {
    if (text !== '') this.listener.output(this.ansi.feed(text));
  }

  private promptMark(): void {
    this.promptsMarked = true;
    this.lastPrompt = this.clock.now();
    if (this.acks < this.atServer.length) this.acks += 1;
    if (this.pending > 0) this.flush();
    this.listener.prompt?.();
  }

  private gmcpSwitch(on: boolean): void {
    this.reportProtocols();
    if (!on) return;
    const { client, extraSupports = [], extraHello = [] } = this.opts;
    this.sendGmcp('Core.Hello', { client: client.name, version: client.version });
    this.sendGmcp('Core.Supports.Set', [...BASE_GMCP_SUPPORTS, ...extraSupports]);
    for (const [pkg, value] of extraHello) this.sendGmcp(pkg, value);
  }

  private gmcpOut(pkg: string, data: string | undefined, size: number): void {
    if (size > GMCP_MAX_SIZE) {
      this.listener.system(GMCP_TOO_LONG);
      return;
    }
    const now = this.clock.now();
    while (this.gmcpSent.length > 0 && now - this.gmcpSent[0] > GMCP_RATE_WINDOW) this.gmcpSent.shift();
    if (this.gmcpSent.length >= GMCP_RATE) return;
    this.gmcpSent.push(now);
    this.telnet.sendGmcp(pkg, data);
  }

  private reportProtocols(): void {
    this.listener.protocols?.({
      gmcp: this.telnet.isOn(OPT_GMCP),
      mccp: this.inflater !== null && this.telnet.isOn(OPT_MCCP2),
    });
  }

  private setEcho(on: boolean): void {
    if (on === this._serverEchoes) return;
    this._serverEchoes = on;
    this.listener.echo(on);
  }

  private setStatus(status: ConnectionStatus): void {
    this._status = status;
    this.listener.status(status);
  }
}
