// The worker's message loop: requests are handled strictly one at a time in the order sent,
// the asynchronous start included, and a due timer waits its turn the same way.
import type { LuaReply, LuaRequest, LuaRequestBody } from '../../core/lua/protocol';
import type { LuaHost } from './lua-host';

type Extra = Omit<LuaReply, 'id' | 'ops' | 'ran'>;

async function handleRequest(host: LuaHost, req: LuaRequestBody): Promise<Extra> {
  switch (req.type) {
    case 'start':
      return await host.start(req.scripts, req.storage, req.vars);
    case 'run':
      host.run(req.chunk, req.code, req.matches, req.line);
      return {};
    case 'actions':
      return { line: host.actions(req.line, req.text, req.actions) };
    case 'event':
      host.event(req.name, req.args);
      return {};
    case 'gmcp':
      host.gmcp(req.pkg, req.data);
      return {};
    case 'vars':
      host.setVars(req.vars);
      return {};
    case 'serialize':
      return { storage: host.serialize(req.hasCharacter) };
    case 'replaceStorage': {
      const replaced = host.replaceStorage(req.name, req.expected, req.literal);
      return { replaced, storage: host.serialize(true) };
    }
    case 'check':
      return { check: host.check(req.chunk, req.code) };
  }
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

export class LuaServer {
  private chain: Promise<void> = Promise.resolve();

  constructor(
    private readonly host: LuaHost,
    private readonly post: (reply: LuaReply) => void,
  ) {}

  receive(message: LuaRequest): void {
    this.enqueue(async () => {
      try {
        const extra = await handleRequest(this.host, message.req);
        this.post({ id: message.id, ops: this.host.take(), ran: this.host.takeRan(), ...extra });
      } catch (error) {
        this.post({ id: message.id, ops: this.host.take(), ran: this.ranSafely(), error: messageOf(error) });
      }
    });
  }

  /** A tempTimer is due: the page hears that Lua is busy, then what the timer's function did. */
  timerDue(id: number): void {
    this.enqueue(() => {
      this.post({ id: null, busy: true });
      try {
        this.host.fireTimer(id);
      } finally {
        this.post({ id: null, ops: this.host.take(), ran: this.ranSafely() });
      }
    });
  }

  private ranSafely(): boolean {
    try {
      return this.host.takeRan();
    } catch {
      return true;
    }
  }

  private enqueue(job: () => Promise<void> | void): void {
    this.chain = this.chain.then(job).catch(() => {});
  }
}

/** Timers on the worker's own clock, one pending per id. */
export class WorkerTimers {
  private readonly pending = new Map<number, ReturnType<typeof setTimeout>>();

  constructor(private readonly due: (id: number) => void) {}

  set(id: number, ms: number): void {
    this.clear(id);
    this.pending.set(
      id,
      setTimeout(() => {
        this.pending.delete(id);
        this.due(id);
      }, ms),
    );
  }

  clear(id: number): void {
    clearTimeout(this.pending.get(id));
    this.pending.delete(id);
  }
}
