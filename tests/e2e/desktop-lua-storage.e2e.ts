// Lua storage in the real app: a script counting its logins keeps the count across connections and
// a quit in the saved document, and a saved table the worker can't read is kept exactly as it was.
import { afterEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { GameServer } from '../fixtures/game-server';
import { COLOUR_LINES, GAME_PROMPT } from '../fixtures/scenarios';
import { Desktop } from './support/desktop';
import { testGameHome, type TestHome } from './support/test-home';

const TITLE = 'Quillmere Mud Client';
const SHOWN_LOG = `document.querySelector('.tab-view [role="log"]')`;
/** Counts each login in the character's table and the MUD's, and tells the game. */
const COUNTER = `registerAnonymousEventHandler("qmLoginEvent", function()
  storage.visits = (storage.visits or 0) + 1
  mudStorage.visits = (mudStorage.visits or 0) + 1
  send("visit " .. storage.visits)
end)`;

let app: Desktop | null = null;
let game: GameServer | null = null;

afterEach(async () => {
  await app?.stop();
  await game?.close();
  app = null;
  game = null;
});

interface Saved {
  profile: { storage?: string };
  character: { storage?: string };
}

/** Test MUD and Ann as saved. */
function saved(home: TestHome): Saved {
  const profile = JSON.parse(readFileSync(home.saved, 'utf8')).data.profiles.find((found: { id: string }) => found.id === 'testmud');
  return { profile, character: profile.characters[0] };
}

/** A home where Ann connects at launch with the counting script, and this storage text. */
function counterHome(port: number, storage: string): TestHome {
  const home = testGameHome(port, { settings: { welcomed: true, confirmQuit: false } });
  const document = JSON.parse(readFileSync(home.saved, 'utf8'));
  const profile = document.data.profiles[0];
  profile.automation = { scripts: [{ id: 'counter', enabled: true, folder: '', name: 'Counter', code: COUNTER }] };
  profile.characters[0].storage = storage;
  writeFileSync(home.saved, JSON.stringify(document));
  return home;
}

async function quit(desktop: Desktop): Promise<void> {
  execFileSync('python3', ['tests/e2e/support/close-window.py', TITLE]);
  expect(await desktop.exitCode()).toBe(0);
}

describe('Lua storage in the desktop app', () => {
  it('counts two logins, across a drop and a quit, in the saved character', async () => {
    game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }], lifetime: 110_000 });
    // The first connection ends after its visit; the tab reconnects by itself.
    game.queue([{ send: [COLOUR_LINES, GAME_PROMPT] }, { expect: { kind: 'line', text: 'visit 1' } }, { wait: 500 }, { close: 'end' }]);
    const home = counterHome(game.ports.tcp, '');
    app = await Desktop.start({ home: home.home });
    const first = await game.connection(1);
    await first.waitClosed(10_000);
    await expect.poll(() => saved(home).character.storage, { timeout: 5000 }).toBe('{["visits"]=1}');
    const second = await game.connection(2, 20_000);
    await second.next({ kind: 'line', text: 'visit 2' });
    await quit(app);
    expect(saved(home).character.storage).toBe('{["visits"]=2}');
    expect(saved(home).profile.storage).toBe('{["visits"]=2}');
  });

  it('keeps a storage text it cannot read byte for byte, though the script wrote to it', async () => {
    const corrupt = '{["visits"]=41,["notes"]="cut off her';
    game = await GameServer.start({ script: [{ send: [COLOUR_LINES, GAME_PROMPT] }], lifetime: 110_000 });
    const home = counterHome(game.ports.tcp, corrupt);
    app = await Desktop.start({ home: home.home });
    const link = await game.connection(1);
    await link.next({ kind: 'line', text: 'visit 1' });
    await app.waitForScript(
      'the unreadable notice',
      `return ${SHOWN_LOG}?.textContent.includes("storage couldn't be read, so it's kept as saved and won't be overwritten.")`,
    );
    await quit(app);
    expect(saved(home).character.storage).toBe(corrupt);
    // The MUD's table, which was readable, is saved as ever.
    expect(saved(home).profile.storage).toBe('{["visits"]=1}');
  });
});
