// A fresh home for the desktop app whose saved store document holds one profile of the test game.
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const APP_IDENTIFIER = 'org.quillmere.Quillmere';

export interface TestHome {
  home: string;
  /** The app-data folder. */
  folder: string;
  /** Its profiles.json. */
  saved: string;
}

interface HomeOptions {
  /** The saved settings, as they are written. */
  settings?: object;
  characters?: { id: string; name: string; connectAtLaunch: boolean; autoLogin?: boolean }[];
  host?: string;
  /** More members of the profile, as they are written. */
  profile?: object;
}

/** The profile "Test MUD" on this port; Ann connects at launch unless other characters are given. */
export function testGameHome(
  port: number,
  {
    settings = { welcomed: true },
    characters = [{ id: 'ann', name: 'Ann', connectAtLaunch: true }],
    host = '127.0.0.2',
    profile: more = {},
  }: HomeOptions = {},
): TestHome {
  const home = mkdtempSync(join(tmpdir(), 'qm-home-'));
  const folder = join(home, '.config', APP_IDENTIFIER);
  mkdirSync(folder, { recursive: true });
  const profile = { id: 'testmud', name: 'Test MUD', connection: { kind: 'telnet', host, port, tls: false }, characters, ...more };
  const saved = join(folder, 'profiles.json');
  writeFileSync(saved, JSON.stringify({ data: { version: 1, profiles: [profile], settings } }));
  return { home, folder, saved };
}
