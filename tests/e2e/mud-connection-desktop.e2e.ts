// The MUD connection inside the real desktop app, over the host's TCP and TLS. The built page
// carries nothing for tests: the probe is bundled here and run in the page through WebDriver, and
// reaches the host through the page's own bridge and event channels.
import { resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it, onTestFinished } from 'vitest';
import { GameServer } from '../fixtures/game-server';
import { connectionCases, type ProbeDriver } from './support/connection-cases';
import { Desktop } from './support/desktop';
import type { ProbeMethod } from './support/mud-probe';
import { pageScript } from './support/page-script';

async function startApp(code: string, env?: Record<string, string>): Promise<Desktop> {
  const app = await Desktop.start({ env });
  await app.run(`${code}\nreturn true;`);
  return app;
}

function desktopDriver(app: () => Desktop, tls = false): ProbeDriver {
  return {
    async start(address) {
      await app().run('window.__qmMudProbe.start(arguments[0], arguments[1], arguments[2]); return true;', address.host, address.port, tls);
    },
    call<T>(method: ProbeMethod, ...args: unknown[]): Promise<T> {
      return app().run<T>('return window.__qmMudProbe.call(arguments[0], arguments[1]);', method, args);
    },
  };
}

let code = '';

beforeAll(async () => {
  code = await pageScript(resolve('tests/e2e/support/mud-probe-page.ts'));
});

describe('the MUD connection in the desktop app over TCP', () => {
  let app: Desktop | null = null;
  beforeAll(async () => {
    app = await startApp(code);
  });
  afterAll(async () => {
    await app?.stop();
  });

  connectionCases(() => desktopDriver(() => app as Desktop));
});

describe('the MUD connection in the desktop app over TLS', () => {
  it('opens an encrypted link and tells the game so in its terminal type', async () => {
    const game = await GameServer.start({ tls: true, script: 'opening' });
    onTestFinished(() => game.close());
    const app = await startApp(code, { SSL_CERT_FILE: game.caFile as string });
    onTestFinished(() => app.stop());
    const probe = desktopDriver(() => app, true);
    await probe.start({ host: game.host, port: game.ports.tls as number, url: '' });
    const link = await game.connection(1);
    await link.next({ kind: 'ttype', name: 'MTTS 2317' });
    expect(link.secure).toBe(true);
    expect(await probe.call<string[]>('events')).toContain('system Connected to Test.');
  });
});
