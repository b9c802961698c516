// The words the main page shows for a tab's state.
import type { ConnectionStatus } from '../connection/connection-types';
import { secondsLeft } from '../tab/reconnect';

export const STATUS_WORDS: Readonly<Record<ConnectionStatus, string>> = {
  connected: 'Connected',
  connecting: 'Connecting…',
  disconnected: 'Disconnected',
};

/** What a tab shows of itself. */
export interface TabState {
  readonly status: ConnectionStatus;
  readonly reconnectAt: number | null;
  readonly title: string;
  readonly unread: boolean;
}

/** Whole seconds left until the planned reconnect, never below 0. */
export function reconnectSeconds(reconnectAt: number, now: number): number {
  return secondsLeft(reconnectAt - now);
}

/** The status word without its ellipsis, or "reconnecting" while a reconnect is planned. */
export function statusWord(tab: TabState): string {
  return tab.reconnectAt !== null ? 'reconnecting' : STATUS_WORDS[tab.status].replace('…', '');
}

/** The state in a sentence: "connected", "connecting", "disconnected" or "reconnecting". */
export function spokenState(tab: TabState): string {
  return statusWord(tab).toLowerCase();
}

/** A tab's accessible name in the tab strip. */
export function tabName(tab: TabState): string {
  return `${tab.title}, ${spokenState(tab)}${tab.unread ? ', new text' : ''}`;
}

/** The header's status text. */
export function statusText(tab: TabState, now: number): string {
  if (tab.reconnectAt !== null) return `Reconnecting in ${reconnectSeconds(tab.reconnectAt, now)}s`;
  return STATUS_WORDS[tab.status];
}

/** The quit prompt's reason. */
export function stillConnectedText(count: number): string {
  return count === 1 ? 'A character is still connected.' : `${count} characters are still connected.`;
}

/** The update prompt's warning. */
export function updateRestartText(connected: number): string {
  const who = connected === 1 ? 'your character disconnects' : `${connected} characters disconnect`;
  return `Quillmere restarts to install it, so ${who}. Characters set to connect at launch log back in afterwards.`;
}
