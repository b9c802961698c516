import type { TerminalSize } from '../connection/connection-types';
import { doubleIac } from './double-iac';
import { guardedEvents } from './guarded-events';
import {
  CHARSET_ACCEPTED,
  CHARSET_REJECTED,
  CHARSET_REQUEST,
  DO,
  DONT,
  EOR,
  GA,
  IAC,
  OPT_CHARSET,
  OPT_ECHO,
  OPT_EOR,
  OPT_GMCP,
  OPT_MCCP2,
  OPT_NAWS,
  OPT_SGA,
  OPT_TTYPE,
  SB,
  SE,
  TTYPE_IS,
  TTYPE_SEND,
  WILL,
  WONT,
  optionName,
  verbName,
  type Verb,
} from './telnet-codes';

/** Everything the machine reports to its owner, synchronously and in stream order. */
export interface TelnetEvents {
  /** A block of plain data bytes, never empty: a view of the fed bytes or a new array (see `TelnetParser`). */
  data(bytes: Uint8Array): void;
  /** Bytes to send to the game at once, ahead of anything queued. */
  reply(bytes: Uint8Array): void;
  echo(on: boolean): void;
  promptEnd(): void;
  gmcpState(on: boolean): void;
  gmcp(pkg: string, text: string): void;
  windowSize(): TerminalSize;
  debug(text: string): void;
}

export interface TelnetClientInfo {
  /** The client's name in upper case: the first terminal-type answer. */
  name: string;
  /** The MTTS bit set. */
  mtts: number;
}

/** The byte machine's states; Will to Dont follow the verbs' byte order (251 to 254). */
export const TelnetState = { Data: 0, Iac: 1, Will: 2, Wont: 3, Do: 4, Dont: 5, Sb: 6, SbIac: 7 } as const;
export type TelnetState = (typeof TelnetState)[keyof typeof TelnetState];

/** A subnegotiation holds at most this many bytes, its option byte included; a longer one is ignored. */
export const SB_LIMIT = 1_048_576;
/** A subnegotiation buffer grown past this is let go when the next subnegotiation starts. */
const SB_KEEP = 65_536;
const SB_INITIAL = 256;
const GATHER_INITIAL = 256;
const SIZE_MAX = 65_535;

const ACCEPTED_WILL = new Set([OPT_ECHO, OPT_SGA, OPT_EOR, OPT_MCCP2, OPT_GMCP, OPT_CHARSET]);
const ACCEPTED_DO = new Set([OPT_TTYPE, OPT_NAWS, OPT_CHARSET]);
const UTF8_NAME = /^utf-?8$/i;
// A request may open with a translation-table marker and its version byte before the names.
const TTABLE_MARK = '[TTABLE]';
const WHITE_SPACE = /\s/;

const utf8Decoder = new TextDecoder('utf-8', { ignoreBOM: true });
const windows1252 = new TextDecoder('windows-1252');
const utf8Encoder = new TextEncoder();

function clampSize(n: number): number {
  if (n >= SIZE_MAX) return SIZE_MAX;
  return n >= 1 ? Math.floor(n) : 1;
}

/**
 * The telnet machine of one game connection: splits plain data from telnet commands, answers
 * negotiation, reads subnegotiations and frames the client's own. It never offers an option first.
 *
 * `feed` takes the bytes over: a data block is a view of them when it is one unbroken run, and a
 * new array when it joins runs across IAC IAC or an ignored command, so either way it stays valid
 * for as long as the receiver keeps it — provided the caller never writes to fed bytes again.
 * Transports hand over a fresh buffer for every read and every inflated block is a new buffer.
 */
export class TelnetParser {
  state: TelnetState = TelnetState.Data;
  readonly remote = new Set<number>();
  readonly local = new Set<number>();
  sbOverflow = false;
  ttypeStep = 0;

  private sb = new Uint8Array(SB_INITIAL);
  private sbLength = 0;
  // Pending plain data: a run of the bytes being fed, or a gathered copy once runs are joined.
  private run: Uint8Array | null = null;
  private runStart = 0;
  private runEnd = 0;
  private gather: Uint8Array | null = null;
  private gatherLength = 0;

  readonly events: TelnetEvents;

  constructor(
    events: TelnetEvents,
    readonly client: TelnetClientInfo,
  ) {
    this.events = guardedEvents(events);
  }

  reset(): void {
    this.state = TelnetState.Data;
    this.remote.clear();
    this.local.clear();
    this.sb = new Uint8Array(SB_INITIAL);
    this.sbLength = 0;
    this.sbOverflow = false;
    this.ttypeStep = 0;
    this.run = null;
    this.gather = null;
    this.gatherLength = 0;
  }

  isOn(option: number): boolean {
    return this.remote.has(option) || this.local.has(option);
  }

  /**
   * Runs the bytes through the machine, which takes them over. Returns null, or, when a subnegotiation
   * starts MCCP2, the bytes after its IAC SE (a view, possibly empty), which must be inflated first.
   */
  feed(bytes: Uint8Array): Uint8Array | null {
    const n = bytes.length;
    let i = 0;
    while (i < n) {
      switch (this.state) {
        case TelnetState.Data: {
          const at = bytes.indexOf(IAC, i);
          const end = at < 0 ? n : at;
          if (end > i) this.addData(bytes, i, end);
          if (at >= 0) this.state = TelnetState.Iac;
          i = end + 1;
          break;
        }
        case TelnetState.Iac: {
          const b = bytes[i++];
          if (b === IAC) {
            this.addData(bytes, i - 1, i);
            this.state = TelnetState.Data;
          } else if (b >= WILL && b <= DONT) {
            this.state = (TelnetState.Will + (b - WILL)) as TelnetState;
          } else if (b === SB) {
            this.startSubnegotiation();
          } else if (b === GA || b === EOR) {
            this.state = TelnetState.Data;
            this.flush();
            this.events.promptEnd();
          } else {
            this.state = TelnetState.Data;
          }
          break;
        }
        case TelnetState.Will:
        case TelnetState.Wont:
        case TelnetState.Do:
        case TelnetState.Dont: {
          const verb = (WILL + (this.state - TelnetState.Will)) as Verb;
          this.state = TelnetState.Data;
          this.flush();
          this.negotiate(verb, bytes[i++]);
          break;
        }
        case TelnetState.Sb: {
          const at = bytes.indexOf(IAC, i);
          const end = at < 0 ? n : at;
          if (end > i) this.sbAppend(bytes, i, end);
          if (at >= 0) this.state = TelnetState.SbIac;
          i = end + 1;
          break;
        }
        case TelnetState.SbIac: {
          const b = bytes[i++];
          if (b === IAC) {
            this.sbPush(IAC);
            this.state = TelnetState.Sb;
          } else if (b === SE) {
            this.state = TelnetState.Data;
            this.flush();
            if (this.subnegotiation()) return bytes.subarray(i);
          } else {
            this.state = TelnetState.Sb;
          }
          break;
        }
      }
    }
    this.flush();
    return null;
  }

  /** Reports the window size when NAWS is on. */
  sendWindowSize(): void {
    if (!this.local.has(OPT_NAWS)) return;
    let size: TerminalSize;
    try {
      size = this.events.windowSize();
    } catch (error) {
      // No report is better than a wrong one; the next resize tries again.
      console.error('The telnet window size could not be read', error);
      return;
    }
    const cols = clampSize(size.cols);
    const rows = clampSize(size.rows);
    this.sendSb(OPT_NAWS, Uint8Array.of(cols >> 8, cols & 255, rows >> 8, rows & 255));
    this.events.debug(`→ NAWS ${cols}×${rows}`);
  }

  /** Sends one GMCP message when GMCP is on: the package alone, or the package, a space and the text. */
  sendGmcp(pkg: string, text?: string): void {
    if (!this.remote.has(OPT_GMCP)) return;
    const message = text === undefined ? pkg : `${pkg} ${text}`;
    this.sendSb(OPT_GMCP, utf8Encoder.encode(message));
    this.events.debug(`→ GMCP ${message}`);
  }

  /** The compressed stream has ended or failed: a new one needs a fresh WILL MCCP2. */
  compressionEnded(): void {
    this.remote.delete(OPT_MCCP2);
  }

  private negotiate(verb: Verb, option: number): void {
    this.events.debug(`← ${verbName(verb)} ${optionName(option)}`);
    switch (verb) {
      case WILL:
        if (this.remote.has(option)) return;
        if (!ACCEPTED_WILL.has(option)) {
          this.send(DONT, option);
          return;
        }
        this.remote.add(option);
        this.send(DO, option);
        if (option === OPT_ECHO) this.events.echo(true);
        if (option === OPT_GMCP) this.events.gmcpState(true);
        return;
      case WONT:
        if (!this.remote.delete(option)) return;
        this.send(DONT, option);
        if (option === OPT_ECHO) this.events.echo(false);
        if (option === OPT_GMCP) this.events.gmcpState(false);
        return;
      case DO:
        if (this.local.has(option)) return;
        if (!ACCEPTED_DO.has(option)) {
          this.send(WONT, option);
          return;
        }
        this.local.add(option);
        this.send(WILL, option);
        if (option === OPT_NAWS) this.sendWindowSize();
        if (option === OPT_TTYPE) this.ttypeStep = 0;
        return;
      case DONT:
        if (!this.local.delete(option)) return;
        this.send(WONT, option);
        return;
    }
  }

  /** Handles the subnegotiation just ended; true when it started MCCP2. */
  private subnegotiation(): boolean {
    if (this.sbOverflow || this.sbLength === 0) return false;
    const option = this.sb[0];
    const payload = this.sb.subarray(1, this.sbLength);
    if (option === OPT_MCCP2 && this.remote.has(OPT_MCCP2)) {
      this.events.debug('← MCCP2 compression started');
      return true;
    }
    if (option === OPT_GMCP && this.remote.has(OPT_GMCP)) this.receiveGmcp(payload);
    else if (option === OPT_TTYPE && this.local.has(OPT_TTYPE) && payload[0] === TTYPE_SEND) this.answerTerminalType();
    else if (option === OPT_CHARSET && this.isOn(OPT_CHARSET) && payload[0] === CHARSET_REQUEST) {
      this.answerCharset(payload.subarray(1));
    }
    return false;
  }

  private receiveGmcp(payload: Uint8Array): void {
    const text = utf8Decoder.decode(payload);
    const space = text.search(WHITE_SPACE);
    const pkg = space < 0 ? text : text.slice(0, space);
    const data = space < 0 ? '' : text.slice(space + 1).trim();
    this.events.debug(data === '' ? `← GMCP ${pkg}` : `← GMCP ${pkg} ${data}`);
    if (pkg !== '') this.events.gmcp(pkg, data);
  }

  private answerTerminalType(): void {
    const answers = [this.client.name, 'XTERM-256COLOR', `MTTS ${this.client.mtts}`];
    const answer = answers[Math.min(this.ttypeStep, answers.length - 1)];
    this.ttypeStep += 1;
    this.sendSb(OPT_TTYPE, prefixed(TTYPE_IS, answer));
    this.events.debug(`→ TTYPE IS ${answer}`);
  }

  private answerCharset(request: Uint8Array): void {
    const decoded = windows1252.decode(request);
    const text = decoded.startsWith(TTABLE_MARK) ? decoded.slice(TTABLE_MARK.length + 1) : decoded;
    const separator = text === '' ? ';' : text[0];
    const names = text
      .slice(1)
      .split(separator)
      .map((name) => name.trim());
    const accepted = names.find((name) => UTF8_NAME.test(name));
    if (accepted === undefined) {
      this.sendSb(OPT_CHARSET, Uint8Array.of(CHARSET_REJECTED));
      this.events.debug(`→ CHARSET REJECTED (${names.join(', ')})`);
      return;
    }
    this.sendSb(OPT_CHARSET, prefixed(CHARSET_ACCEPTED, accepted));
    this.events.debug(`→ CHARSET ACCEPTED ${accepted}`);
  }

  private send(verb: Verb, option: number): void {
    this.events.reply(Uint8Array.of(IAC, verb, option));
    this.events.debug(`→ ${verbName(verb)} ${optionName(option)}`);
  }

  private sendSb(option: number, body: Uint8Array): void {
    const escaped = doubleIac(body);
    const frame = new Uint8Array(escaped.length + 5);
    frame.set([IAC, SB, option]);
    frame.set(escaped, 3);
    frame.set([IAC, SE], escaped.length + 3);
    this.events.reply(frame);
  }

  private startSubnegotiation(): void {
    this.state = TelnetState.Sb;
    if (this.sb.length > SB_KEEP) this.sb = new Uint8Array(SB_INITIAL);
    this.sbLength = 0;
    this.sbOverflow = false;
  }

  private sbPush(byte: number): void {
    if (this.sbLength >= SB_LIMIT) {
      this.sbOverflow = true;
      return;
    }
    if (this.sbLength === this.sb.length) this.growSb(this.sbLength + 1);
    this.sb[this.sbLength++] = byte;
  }

  /** `sbPush` for a run of bytes at once. */
  private sbAppend(src: Uint8Array, start: number, end: number): void {
    const room = SB_LIMIT - this.sbLength;
    if (end - start > room) {
      this.sbOverflow = true;
      end = start + room;
    }
    const count = end - start;
    if (count === 0) return;
    if (this.sbLength + count > this.sb.length) this.growSb(this.sbLength + count);
    this.sb.set(src.subarray(start, end), this.sbLength);
    this.sbLength += count;
  }

  private growSb(needed: number): void {
    const grown = new Uint8Array(Math.min(SB_LIMIT, Math.max(needed, this.sb.length * 2)));
    grown.set(this.sb.subarray(0, this.sbLength));
    this.sb = grown;
  }

  private addData(src: Uint8Array, start: number, end: number): void {
    if (this.gather !== null) {
      this.gatherAppend(src, start, end);
    } else if (this.run === null) {
      this.run = src;
      this.runStart = start;
      this.runEnd = end;
    } else if (this.run === src && this.runEnd === start) {
      this.runEnd = end;
    } else {
      const first = this.run.subarray(this.runStart, this.runEnd);
      this.run = null;
      this.gather = new Uint8Array(Math.max(GATHER_INITIAL, 2 * (first.length + end - start)));
      this.gather.set(first);
      this.gatherLength = first.length;
      this.gatherAppend(src, start, end);
    }
  }

  private gatherAppend(src: Uint8Array, start: number, end: number): void {
    const gather = this.gather as Uint8Array;
    const needed = this.gatherLength + end - start;
    if (needed > gather.length) {
      const grown = new Uint8Array(Math.max(needed, gather.length * 2));
      grown.set(gather.subarray(0, this.gatherLength));
      this.gather = grown;
    }
    (this.gather as Uint8Array).set(src.subarray(start, end), this.gatherLength);
    this.gatherLength = needed;
  }

  /** Hands pending plain data on as one block. */
  private flush(): void {
    let block: Uint8Array;
    if (this.gather !== null) {
      block = this.gather.subarray(0, this.gatherLength);
      this.gather = null;
      this.gatherLength = 0;
    } else if (this.run !== null) {
      block = this.run.subarray(this.runStart, this.runEnd);
      this.run = null;
    } else {
      return;
    }
    this.events.data(block);
  }
}

function prefixed(code: number, text: string): Uint8Array {
  const encoded = utf8Encoder.encode(text);
  const out = new Uint8Array(encoded.length + 1);
  out[0] = code;
  out.set(encoded, 1);
  return out;
}
