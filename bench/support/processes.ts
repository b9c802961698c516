// What the desktop benches read of the app's processes in /proc: memory and CPU time.
import { readdirSync, readFileSync } from 'node:fs';

/** A memory figure of a process, in bytes: VmRSS now, VmHWM the peak. */
export function memory(pid: number, field: 'VmRSS' | 'VmHWM'): number {
  const value = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  if (!value) throw new Error(`no ${field} for process ${pid}`);
  return Number(value[1]) * 1024;
}

/** A process's proportional share of the memory it shares with others (WebKit's libraries), in bytes. */
export function proportional(pid: number): number {
  const value = /Pss:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
  if (!value) throw new Error(`no Pss for process ${pid}`);
  return Number(value[1]) * 1024;
}

function statFields(pid: number): string[] {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

/** The CPU time a process has used so far, all its threads, user and system, in ms. */
export function cpuMs(pid: number): number {
  const fields = statFields(pid);
  // utime and stime, the 14th and 15th fields, in clock ticks of 10 ms.
  return (Number(fields[11]) + Number(fields[12])) * 10;
}

/** Every process's parent, read once. */
function parents(): Map<number, number> {
  const found = new Map<number, number>();
  for (const entry of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      found.set(Number(entry), Number(statFields(Number(entry))[1]));
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

/** The app's children: WebKit's web and network processes. */
export function childOf(parent: number, name: string): number {
  for (const [pid, ppid] of parents()) {
    try {
      if (ppid === parent && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(name)) return pid;
    } catch {
      // the process ended meanwhile
    }
  }
  throw new Error(`no ${name} process under ${parent}`);
}

/** The process and all its descendants. */
export function tree(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const [pid, ppid] of parents()) children.set(ppid, [...(children.get(ppid) ?? []), pid]);
  const found: number[] = [];
  for (const todo = [root]; todo.length > 0;) {
    const pid = todo.pop()!;
    found.push(pid);
    todo.push(...(children.get(pid) ?? []));
  }
  return found;
}

/** A sum over processes that may end meanwhile (an ended one counts nothing). */
function sum(pids: number[], read: (pid: number) => number): number {
  let total = 0;
  for (const pid of pids) {
    try {
      total += read(pid);
    } catch {
      // the process ended meanwhile
    }
  }
  return total;
}

export const treeCpuMs = (pids: number[]): number => sum(pids, cpuMs);
export const treeProportional = (pids: number[]): number => sum(pids, proportional);

/** A program has handled its input when its processes use under this share of one core... */
const QUIET_SHARE = 0.05;
/** ...for this long. */
const QUIET_MS = 300;
const QUIET_POLL_MS = 10;
/** Descendants are looked up again this often: a program may start helpers while it works. */
const TREE_REFRESH_MS = 500;

/**
 * When the process tree last used CPU before going quiet (or null when it was still busy after
 * `limitMs`), and the CPU ms it had used by then. Nothing inside the program is asked, so it
 * holds for any program: the peers are measured the same way as the app.
 */
export async function quiet(root: number, limitMs: number): Promise<{ at: number | null; cpuMs: number }> {
  const start = Date.now();
  const window: { at: number; cpu: number }[] = [];
  let pids = tree(root);
  let refreshed = start;
  let busy = start;
  while (Date.now() - start < limitMs) {
    const now = Date.now();
    if (now - refreshed > TREE_REFRESH_MS) [pids, refreshed] = [tree(root), now];
    const cpu = treeCpuMs(pids);
    if (window.length > 0 && cpu !== window[window.length - 1].cpu) busy = now;
    window.push({ at: now, cpu });
    while (now - window[0].at > QUIET_MS) window.shift();
    const span = now - window[0].at;
    if (span >= QUIET_MS * 0.9 && cpu - window[0].cpu <= QUIET_SHARE * span) return { at: busy, cpuMs: cpu };
    await new Promise((r) => setTimeout(r, QUIET_POLL_MS));
  }
  return { at: null, cpuMs: treeCpuMs(pids) };
}
