// What the main page needs of a tab: the store's, the command input's and the output view host's parts.
import type { ProtocolFlags } from '../../core/connection/connection-types';
import type { InputTab } from '../../core/keyboard/input-tab';
import type { OutputView } from '../output/OutputView';
import type { ViewTab } from '../output/view-tab';

export interface PageTab extends InputTab, ViewTab {
  /** The profile's name, or "Unknown MUD" when it is gone. */
  readonly mudName: string;
  /** The game turned local echo off. */
  readonly hidden: boolean;
  readonly protocols: ProtocolFlags;
  /** Commands waiting in the connection's send queues. */
  readonly pending: number;
  /** Sound problems of this connection, newest last. */
  readonly soundTrouble: readonly string[];
  readonly output: OutputView | null;
  connect(): void;
  disconnect(): void;
  cancelReconnect(): void;
  clearPending(): void;
}
