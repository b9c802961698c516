// The telnet machine's events, each kept from throwing into the machine: a handler that fails
// loses its own event, never the rest of the read it came in.
import type { TelnetEvents } from './telnet-parser';

type Reported = Exclude<keyof TelnetEvents, 'windowSize'>;

export function guardedEvents(events: TelnetEvents): TelnetEvents {
  const guard =
    <K extends Reported>(name: K) =>
    (...args: Parameters<TelnetEvents[K]>): void => {
      try {
        Reflect.apply(events[name], events, args);
      } catch (error) {
        console.error(`The telnet ${name} handler failed`, error);
      }
    };
  return {
    data: guard('data'),
    reply: guard('reply'),
    echo: guard('echo'),
    promptEnd: guard('promptEnd'),
    gmcpState: guard('gmcpState'),
    gmcp: guard('gmcp'),
    debug: guard('debug'),
    // A size is an answer, not a report: the machine asks for it where it can do without one.
    windowSize: () => events.windowSize(),
  };
}
