// The built-in game's profile in the real app against a test game script, for the backdrop tests:
// the layer's report as a page script, and a command typed and heard by the game.
import { mkdirSync } from 'node:fs';
import { GameServer, type GameConnection, type GameScript } from '../../fixtures/game-server';
import { Desktop } from './desktop';
import { testGameHome } from './test-home';

export const ENTER = '\uE007';
export const WAIT = 20_000;

export const LAYER = `document.querySelector('.tab-view:not([style*="none"]) .qm-backdrop')`;

/** The layer's report: scene, last change, its length, time taken, changes begun, caption, whether it shows. */
export const REPORT = `
  const layer = ${LAYER};
  if (!layer) return null;
  const zone = layer.querySelector('.qm-zone');
  return { ...layer.dataset, caption: zone.textContent, shown: zone.style.opacity };`;

/** A page script answering the report `r` once `test` holds of it, else null. */
export const reportWhen = (test: string): string => `const r = (() => {${REPORT}})(); return r && (${test}) ? r : null`;

export interface BackdropGame {
  game: GameServer;
  app: Desktop;
  link: GameConnection;
  /** Ends the app, then the game. */
  stop(): Promise<void>;
}

/** The app started on the built-in profile pointed at `script`, connected, with the input focused. */
export async function playBackdropGame(script: GameScript, lifetime: number): Promise<BackdropGame> {
  const game = await GameServer.start({ script, lifetime });
  let app: Desktop | null = null;
  const stop = async () => {
    await app?.stop();
    await game.close();
  };
  try {
    const { home } = testGameHome(game.ports.tcp, { profile: { id: 'dovetide', name: 'Dovetide' } });
    app = await Desktop.start({ home });
    mkdirSync('build/screenshots', { recursive: true });
    const link = await game.connection(1, WAIT);
    await app.waitForScript('the input focused', `return document.activeElement?.getAttribute('aria-label') === 'Command input'`);
    return { game, app, link, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** Types a command into the input and waits until the game has it. */
export async function typeCommand(desktop: Desktop, link: GameConnection, text: string): Promise<void> {
  await desktop.type(await desktop.element(`return document.querySelector('[aria-label="Command input"]')`), text + ENTER);
  await link.next({ kind: 'line', text }, { timeout: WAIT });
}
