// The clients a player would pick instead, read the same transcript in the same run: TinTin++
// inside xterm, and KildClient when asked for. Nothing in them is instrumented: a client has
// handled the text when its processes go quiet.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { FloodServer } from './flood-server';
import { paced } from './flood-server';
import { quiet, tree, treeCpuMs, treeProportional } from './processes';

export type PeerName = 'tintin' | 'kildclient';

/** A started client settles this long before it is measured. */
const SETTLE_MS = 1000;
/** How long a peer may take to go quiet after the burst. */
const BURST_LIMIT_MS = 60_000;
/** KildClient never catches up with a paced flood: its lag is given as over this. */
const PACED_LIMIT_MS = 40_000;
const START_LIMIT_MS = 15_000;

export interface PeerFigures {
  burstSeconds: number | null;
  burstCpuSeconds: number;
  pacedCpuSeconds: number;
  /** From when the last byte was due to quiet; null when it had not caught up by the limit. */
  pacedLagSeconds: number | null;
  idleMB: number;
  pacedMB: number;
}

const PROGRAMS: Record<PeerName, { file: string; command: (host: string, port: number) => string[] }> = {
  tintin: {
    file: '/usr/games/tt++',
    command: (host, port) => ['xterm', '-geometry', '140x45', '-e', '/usr/games/tt++', '-G', '-e', `#session s ${host} ${port}`],
  },
  kildclient: { file: '/usr/games/kildclient', command: (host, port) => ['/usr/games/kildclient', `${host}:${port}`] },
};

/** Installs the peers that are missing with apt-get, once. */
export function ensurePeers(names: PeerName[]): void {
  const missing: string[] = names.filter((name) => !existsSync(PROGRAMS[name].file)).map((name) => (name === 'tintin' ? 'tintin++' : name));
  if (names.includes('tintin') && spawnSync('sh', ['-c', 'command -v xterm']).status !== 0) missing.push('xterm');
  if (missing.length === 0) return;
  const run = spawnSync('apt-get', ['install', '-y', '-q', ...missing], {
    stdio: 'ignore',
    env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
  if (run.status !== 0) throw new Error(`apt-get could not install ${missing.join(', ')}`);
}

const seconds = (ms: number) => ms / 1000;
const megabytes = (bytes: number) => bytes / 1e6;

/** One round of a peer: started fresh, given the burst, then the paced transcript. */
export async function peerRound(
  name: PeerName,
  server: FloodServer,
  burst: Uint8Array,
  transcript: Uint8Array,
  rate: number,
): Promise<PeerFigures> {
  const home = mkdtempSync(join(tmpdir(), `qm-peer-${name}-`));
  const [program, ...args] = PROGRAMS[name].command(server.host, server.port);
  server.forgetWaiting();
  const connection = server.next();
  const child = spawn(program, args, { env: { ...process.env, HOME: home }, stdio: 'ignore', detached: true });
  const root = child.pid!;
  try {
    const link = await Promise.race([
      connection,
      new Promise<never>((_, fail) => setTimeout(() => fail(new Error(`${name} did not connect`)), START_LIMIT_MS)),
    ]);
    await new Promise((r) => setTimeout(r, SETTLE_MS));
    await quiet(root, START_LIMIT_MS);
    const idleMB = megabytes(treeProportional(tree(root)));

    const burstCpu = treeCpuMs(tree(root));
    const burstStart = Date.now();
    link.write(burst);
    const burstDone = await quiet(root, BURST_LIMIT_MS);

    const pacedCpu = treeCpuMs(tree(root));
    const { due } = await paced(link, transcript, rate);
    const pacedDone = await quiet(root, PACED_LIMIT_MS);
    const figures = {
      burstSeconds: burstDone.at === null ? null : seconds(burstDone.at - burstStart),
      burstCpuSeconds: seconds(burstDone.cpuMs - burstCpu),
      pacedCpuSeconds: seconds(pacedDone.cpuMs - pacedCpu),
      pacedLagSeconds: pacedDone.at === null ? null : seconds(Math.max(0, pacedDone.at - due)),
      idleMB,
      pacedMB: megabytes(treeProportional(tree(root))),
    };
    link.destroy();
    return figures;
  } finally {
    try {
      process.kill(-root, 'SIGKILL');
    } catch {
      // it ended by itself
    }
    rmSync(home, { recursive: true, force: true });
  }
}
