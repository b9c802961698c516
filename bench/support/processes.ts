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

/** The app's children: WebKit's web and network processes. */
export function childOf(parent: number, name: string): number {
  for (const pid of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      const ppid = Number(statFields(Number(pid))[1]);
      if (ppid === parent && readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(name)) return Number(pid);
    } catch {
      // the process ended meanwhile
    }
  }
  throw new Error(`no ${name} process under ${parent}`);
}
