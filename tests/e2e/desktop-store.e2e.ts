import { afterEach, describe, expect, it } from 'vitest';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop } from './support/desktop';

const TITLE = 'Quillmere Mud Client';
const APP_IDENTIFIER = 'org.quillmere.Quillmere';
let app: Desktop | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
});

/** A home whose app folder holds this profiles.json. */
function homeWith(profiles: string): { home: string; folder: string } {
  const home = mkdtempSync(join(tmpdir(), 'qm-home-'));
  const folder = join(home, '.config', APP_IDENTIFIER);
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'profiles.json'), profiles);
  return { home, folder };
}

/**
 * Ends the app as a player does who closes the window: when it asks first because a character is
 * still connecting (the built-in game's tab tries at launch), the answer is Quit.
 */
async function closeAndQuit(desktop: Desktop): Promise<number> {
  execFileSync('python3', ['tests/e2e/support/close-window.py', TITLE]);
  const until = Date.now() + 15_000;
  for (;;) {
    try {
      return await desktop.exitCode(250);
    } catch (error) {
      if (Date.now() > until) throw error;
    }
    await desktop.run(`document.querySelector('[data-testid="quit-prompt"] .btn.primary')?.click(); return true;`).catch(() => {});
  }
}

/** Starts the app, waits for the store to load, then closes the window as its close button does. */
async function runOnce(home: string, whileOpen: (app: Desktop) => Promise<void> = async () => {}): Promise<void> {
  app = await Desktop.start({ home });
  await app.waitForScript('the store to load', 'return !!document.querySelector(\'[data-testid="store-loaded"]\')');
  await whileOpen(app);
  expect(await closeAndQuit(app)).toBe(0);
}

describe('the store documents of the desktop app', () => {
  it.each([
    ['truncated', '{\n  "data": {\n    "declinedSaves": [],\n    "profiles": [\n      {\n        "id": "dovet'],
    ['a list', '[1,2]'],
    ['1,000 NUL bytes', '\0'.repeat(1000)],
  ])('keeps a profiles.json that is %s through a run that saves the defaults, and says where', async (_, damaged) => {
    const { home, folder } = homeWith(damaged);
    await runOnce(home, async (desktop) => {
      const notice = await desktop.waitForScript<string>('the notice', "return document.querySelector('.notice')?.textContent");
      expect(notice).toBe(
        `Your saved profiles couldn't be read, so Quillmere started with the defaults. A copy of them is kept in ~/.config/${APP_IDENTIFIER}/profiles.json.bad.`,
      );
    });
    expect(readFileSync(join(folder, 'profiles.json.bad'), 'utf8')).toBe(damaged);
    const saved = JSON.parse(readFileSync(join(folder, 'profiles.json'), 'utf8'));
    expect(saved.data).toMatchObject({ version: 1, profiles: [{ id: 'dovetide' }], history: {} });
  });

  it('keeps a damaged history.json and says where, while the profiles load as saved', async () => {
    // Not asking before quitting: the built-in game's tab may be connecting when the window closes.
    const settings = { welcomed: true, confirmQuit: false };
    const { home, folder } = homeWith(JSON.stringify({ data: { version: 1, profiles: [], settings } }));
    writeFileSync(join(folder, 'history.json'), '{"data": {"dovetide/-": ["lo');
    await runOnce(home, async (desktop) => {
      const notice = await desktop.waitForScript<string>('the notice', "return document.querySelector('.notice')?.textContent");
      expect(notice).toBe(
        `Your command history couldn't be read, so it starts empty. A copy of it is kept in ~/.config/${APP_IDENTIFIER}/history.json.bad.`,
      );
    });
    expect(readFileSync(join(folder, 'history.json.bad'), 'utf8')).toBe('{"data": {"dovetide/-": ["lo');
  });

  it('leaves a newer profiles.json as it is and says nothing will be saved', async () => {
    const newer = JSON.stringify({ data: { version: 2, profiles: { dovetide: {} }, settings: {} } }, null, 2);
    const { home, folder } = homeWith(newer);
    await runOnce(home, async (desktop) => {
      const notice = await desktop.waitForScript<string>('the notice', "return document.querySelector('.notice')?.textContent");
      expect(notice).toMatch(/^Your saved profiles are from another version of Quillmere/);
    });
    expect(readFileSync(join(folder, 'profiles.json'), 'utf8')).toBe(newer);
    expect(existsSync(join(folder, 'profiles.json.bad'))).toBe(false);
    expect(existsSync(join(folder, 'history.json'))).toBe(false);
  });

  it('saves a readable document back with its content on close', async () => {
    const stored = { data: { version: 1, profiles: [], settings: { welcomed: true, logDays: 45 }, declinedSaves: ['dovetide/ann'] } };
    const { home, folder } = homeWith(JSON.stringify(stored));
    await runOnce(home);
    const saved = JSON.parse(readFileSync(join(folder, 'profiles.json'), 'utf8'));
    expect(saved.data).toMatchObject({ version: 1, declinedSaves: ['dovetide/ann'], settings: { welcomed: true, logDays: 0 } });
  });
});
