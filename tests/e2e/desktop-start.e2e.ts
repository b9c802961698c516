import { afterEach, describe, expect, it } from 'vitest';
import { mkdirSync } from 'node:fs';
import { Desktop } from './support/desktop';

const VERSION = '0.9.21';
let app: Desktop | null = null;

afterEach(async () => {
  await app?.stop();
  app = null;
});

describe('desktop app start-up', () => {
  it('shows the page in the window "Quillmere Mud Client" and answers app_info', async () => {
    app = await Desktop.start();
    expect(await app.title()).toBe('Quillmere Mud Client');
    expect(await app.invoke('app_info')).toEqual({
      ok: {
        flavour: 'website',
        version: VERSION,
        updates: true,
        sounds: '~/Documents/Quillmere/sounds',
        logs: '~/Documents/Quillmere/logs',
      },
    });
    await app.waitForScript('the main page', `return !!document.querySelector('[role="tablist"][aria-label="Connections"]')`);
    mkdirSync('build/screenshots', { recursive: true });
    await app.screenshot('build/screenshots/desktop-start.png');
  });

  it('refuses names it does not grant', async () => {
    app = await Desktop.start();
    expect(await app.invoke('app_infox')).toEqual({ error: 'command app_infox not allowed' });
    expect(await app.invoke('shell:window_state.save')).toEqual({ error: 'command shell:window_state.save not allowed' });
  });

  it('ends with code 0 when the page destroys its window', async () => {
    app = await Desktop.start();
    await app.run(`window.webkit.messageHandlers.qm.postMessage({ cmd: 'shell:window.destroy', args: {} }); return true;`).catch(() => {});
    expect(await app.exitCode()).toBe(0);
  });
});
