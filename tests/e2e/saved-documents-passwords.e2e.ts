import { afterEach, describe, expect, it } from 'vitest';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Desktop } from './support/desktop';

const APP_IDENTIFIER = 'org.quillmere.Quillmere';
let app: Desktop | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
});

function filesUnder(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(path);
    return entry.isFile() ? [path] : [];
  });
}

describe('saved documents and passwords in the desktop app', () => {
  it('keeps both across a restart, the password only in the Secret Service', async () => {
    const home = mkdtempSync(join(tmpdir(), 'qm-home-'));
    // Temporary files the app might make land in its home too, where they are searched.
    const env = { TMPDIR: join(home, 'tmp') };
    mkdirSync(env.TMPDIR);
    const account = `dovetide/${randomUUID()}`;
    const password = `pw-${randomUUID()}-ünï😀`;
    const profiles = { version: 1, settings: { welcomed: true }, profiles: [{ id: 'dovetide', name: 'Dovetide' }] };
    const history = { 'dovetide/-': ['look', 'north'] };

    app = await Desktop.start({ home, env });
    expect(await app.invoke('profiles_load')).toEqual({ ok: null });
    expect(await app.invoke('secret_get', { account })).toEqual({ ok: null });
    expect(await app.invoke('secret_set', { account, password })).toEqual({ ok: null });
    expect(await app.invoke('secret_get', { account })).toEqual({ ok: password });
    expect(await app.invoke('profiles_save', { data: profiles })).toEqual({ ok: null });
    expect(await app.invoke('history_save', { data: history })).toEqual({ ok: null });
    await app.stop();

    app = await Desktop.start({ home, env });
    expect(await app.invoke('profiles_load')).toEqual({ ok: profiles });
    expect(await app.invoke('history_load')).toEqual({ ok: history });
    expect(await app.invoke('secret_get', { account })).toEqual({ ok: password });

    const folder = join(home, '.config', APP_IDENTIFIER);
    expect(readFileSync(join(folder, 'profiles.json'), 'utf8')).toMatch(/^\{\n {2}"data": \{\n {4}"profiles": \[/);
    const files = filesUnder(home);
    expect(files).toContain(join(folder, 'history.json'));
    for (const form of [Buffer.from(password, 'utf8'), Buffer.from(password, 'utf16le')]) {
      for (const file of files) expect(readFileSync(file).includes(form), file).toBe(false);
    }

    expect(await app.invoke('secret_delete', { account })).toEqual({ ok: null });
    expect(await app.invoke('secret_get', { account })).toEqual({ ok: null });
  });
});
