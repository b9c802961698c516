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
      return { storage: host.serialize(req.hasCharacter, true) };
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
  /** Jobs queued and not yet begun. */
  private queued = 0;
  private storageTimer = false;

  constructor(
    private readonly host: LuaHost,
    private readonly post: (reply: LuaReply) => void,
    private readonly later: (job: () => void, ms: number) => void = (job, ms) => void setTimeout(job, ms),
  ) {}

  receive(message: LuaRequest): void {
    this.enqueue(async () => {
      try {
        const extra = await handleRequest(this.host, message.req);
        const ran = this.host.takeRan();
        this.post({ id: message.id, ops: this.host.take(), ran, ...this.changed(ran), ...extra });
      } catch (error) {
        this.post({ id: message.id, ops: this.host.take(), ran: this.ranSafely(), error: messageOf(error) });
      }
      this.awaitStorage();
    });
  }

  /** A tempTimer is due: the page hears that Lua is busy, then what the timer's function did. */
  timerDue(id: number): void {
    this.enqueue(() => {
      this.post({ id: null, busy: true });
      try {
        this.host.fireTimer(id);
      } finally {
        const ran = this.ranSafely();
        this.post({ id: null, ops: this.host.take(), ran, ...this.changed(ran) });
      }
      this.awaitStorage();
    });
  }

  /**
   * The storage texts that changed with this message, so that a worker killed later loses none
   * of them; a failure to write them leaves them to the next time.
   */
  private changed(ran: boolean): Pick<LuaReply, 'changed'> {
    try {
      const changed = this.host.changedStorage(ran, this.queued > 0);
      return changed ? { changed } : {};
    } catch {
      return {};
    }
  }

  /** A writing of the tables that had to wait runs when its time comes, unless a message took it first. */
  private awaitStorage(): void {
    const wait = this.host.storageWait();
    if (wait === null || this.storageTimer) return;
    this.storageTimer = true;
    this.later(() => {
      this.storageTimer = false;
      this.enqueue(() => {
        const reply = this.changed(false);
        if (reply.changed) this.post({ id: null, ...reply });
        this.awaitStorage();
      });
    }, wait);
  }

  private ranSafely(): boolean {
    try {
      return this.host.takeRan();
    } catch {
      return true;
    }
  }

  private enqueue(job: () => Promise<void> | void): void {
    this.queued += 1;
    this.chain = this.chain
      .then(() => {
        this.queued -= 1;
        return job();
      })
      .catch(() => {});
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
