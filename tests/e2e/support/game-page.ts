// Builds the web client for a test game: the built-in game's addresses point at a loopback
// server, so the built-in tab connects to it.
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';

/**
 * The page built into a fresh temp folder with the game's WebSocket at `wsUrl`; answers the
 * folder. `root` builds a test page of tests/e2e/pages/ in place of the client's own.
 */
export async function buildGamePage(wsUrl: string, root?: string): Promise<string> {
  const outDir = mkdtempSync(join(tmpdir(), 'qm-game-page-'));
  const saved = { ...process.env };
  // Vite reads VITE_ settings from the environment at build time.
  Object.assign(process.env, { VITE_QM_GAME_DOMAIN: 'localhost', VITE_QM_GAME_IP: '127.0.0.1', VITE_QM_GAME_WS: wsUrl });
  try {
    await build({
      configFile: 'vite.config.ts',
      logLevel: 'warn',
      ...(root ? { root: resolve('tests/e2e/pages', root) } : {}),
      build: { outDir, emptyOutDir: true },
    });
  } finally {
    for (const key of ['VITE_QM_GAME_DOMAIN', 'VITE_QM_GAME_IP', 'VITE_QM_GAME_WS']) {
      if (saved[key] === undefined) delete process.env[key];
      else process.env[key] = saved[key];
    }
  }
  return outDir;
}
