// A tab's combat meter: the rounds it folds in, the member the player picks (which asks the server
// for that member's breakdown) and its announcement of "Dovetide.Combat 1".
import type { ConnectionStatus, JsonValue } from '../connection/connection-types';
import type { MeterSide } from '../panes/pane-sides';
import { parseCombat } from './combat';
import { emptyMeter, foldCombat, selectMember, type MeterState } from './fold';

export const METER_SUPPORT = 'Dovetide.Combat 1';
export const WATCH_PACKAGE = 'Dovetide.Combat.Watch';

/** What the meter needs of its tab. */
export interface MeterHost {
  meter: MeterState;
  /** "Dovetide.Combat 1" is announced to the server. */
  meterListed: boolean;
  readonly status: ConnectionStatus;
  readonly meterHere: boolean;
  /** The character's name, or the name typed at login. */
  readonly label: string;
  readonly session: {
    addSupports(list: readonly string[]): void;
    removeSupports(list: readonly string[]): void;
    sendGmcp(pkg: string, value?: JsonValue): void;
  } | null;
}

export class TabMeter implements MeterSide {
  constructor(private readonly tab: MeterHost) {}

  meterIn(value: JsonValue): void {
    const round = parseCombat(value);
    if (round === null) return;
    const tab = this.tab;
    tab.meter = foldCombat(tab.meter, round, tab.label);
  }

  select(name: string): void {
    const tab = this.tab;
    const { state, watch } = selectMember(tab.meter, name);
    const session = tab.status === 'connected' ? tab.session : null;
    if (watch !== null && tab.meterListed && session !== null) {
      tab.meter = state;
      session.sendGmcp(WATCH_PACKAGE, { n: watch });
    } else tab.meter = { ...state, waiting: null };
  }

  refresh(): void {
    const tab = this.tab;
    if (!tab.meterHere) tab.meter = emptyMeter();
    if (tab.status !== 'connected') return;
    const wanted = tab.meterHere;
    if (wanted === tab.meterListed) return;
    tab.meterListed = wanted;
    if (wanted) tab.session?.addSupports([METER_SUPPORT]);
    else tab.session?.removeSupports([METER_SUPPORT]);
  }
}
