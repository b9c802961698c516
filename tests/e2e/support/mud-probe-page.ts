// Bundled by the desktop connection test and run inside the app's page through WebDriver, so the
// built page itself carries nothing for tests: one MudProbe over the host's TCP at a time.
import { DesktopTcpTransport } from '../../../web/core/connection/desktop-transport';
import { MudProbe, type ProbeMethod } from './mud-probe';

let probe: MudProbe | null = null;

(window as unknown as { __qmMudProbe: unknown }).__qmMudProbe = {
  start(host: string, port: number, tls: boolean): void {
    probe?.disconnect();
    probe = new MudProbe(() => new DesktopTcpTransport(host, port, tls), tls);
  },
  call(method: ProbeMethod, args: unknown[]): unknown {
    if (probe === null) throw new Error('no probe started');
    return (probe[method] as (...a: unknown[]) => unknown).apply(probe, args);
  },
};
