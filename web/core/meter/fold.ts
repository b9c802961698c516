// Rounds of "Dovetide.Combat" folded into fights: when a new fight begins, the last 20 rounds'
// series (missed rounds as zeros), the breakdowns by source, the selection, the watch and the pin.
import type { CombatMember, CombatRound, SourceBreakdown } from './combat';
import { sameName } from './views';

export const SERIES_LENGTH = 20;

export interface Fight {
  id: number;
  round: number;
  seconds: number;
  target: string;
  cond: string | null;
  pct: number | null;
  ended: boolean;
  members: CombatMember[];
  me: string;
  groupRate: number[];
  myRate: number[];
  /** Member name -> the latest breakdown received for them. */
  src: Map<string, SourceBreakdown>;
  sel: string;
  watched: string | null;
}

export interface MeterState {
  live: Fight | null;
  pinned: Fight | null;
  /** The member whose breakdown was asked for and has not arrived. */
  waiting: string | null;
}

export type Breakdown = { kind: 'none' | 'waiting' | 'not kept' } | { kind: 'ready'; src: SourceBreakdown };

export function emptyMeter(): MeterState {
  return { live: null, pinned: null, waiting: null };
}

// Fight ids are never reused in a page's life.
let lastFightId = 0;

function total(member: CombatMember | undefined): number {
  if (!member) return 0;
  return member.dealt + member.healed + member.overheal + member.taken + member.soaked + member.avoided + member.hits + member.misses;
}

const find = (members: readonly CombatMember[], name: string | null) =>
  name === null ? undefined : members.find((member) => sameName(member.name, name));

function beginsFight(live: Fight | null, round: CombatRound): boolean {
  if (live === null || round.round < live.round || (live.ended && !round.end)) return true;
  const first = round.members[0];
  return first !== undefined && total(first) < total(find(live.members, first.name));
}

function newFight(round: CombatRound, me: string): Fight {
  const mine = find(round.members, me)?.name ?? round.members[0]?.name ?? '';
  return {
    id: ++lastFightId,
    round: 0,
    seconds: 0,
    target: '',
    cond: null,
    pct: null,
    ended: false,
    members: [],
    me: mine,
    groupRate: [],
    myRate: [],
    src: new Map(),
    sel: round.watched ?? mine,
    watched: null,
  };
}

const appended = (series: readonly number[], zeros: number, value: number) =>
  [...series, ...new Array<number>(zeros).fill(0), value].slice(-SERIES_LENGTH);

export function foldCombat(state: MeterState, round: CombatRound, me: string): MeterState {
  const begins = beginsFight(state.live, round);
  const fight = begins ? newFight(round, me) : { ...state.live!, src: new Map(state.live!.src) };
  if (round.round > fight.round) {
    const gap = begins ? 0 : Math.min(SERIES_LENGTH, round.round - fight.round - 1);
    const dealt = (members: readonly CombatMember[]) => find(members, fight.me)?.dealt ?? 0;
    fight.groupRate = appended(fight.groupRate, gap, round.group);
    fight.myRate = appended(fight.myRate, gap, Math.max(0, dealt(round.members) - dealt(fight.members)));
  }
  fight.round = round.round;
  fight.seconds = round.seconds;
  if (round.target !== '') fight.target = round.target;
  fight.cond = round.cond;
  fight.pct = round.pct;
  fight.ended = round.end;
  fight.members = round.members;
  if (round.watched !== null && round.src !== null) {
    const watched = find(round.members, round.watched)?.name ?? round.watched;
    fight.src.set(watched, round.src);
    fight.watched = watched;
  }
  let waiting = begins ? null : state.waiting;
  if (waiting !== null && round.watched !== null && sameName(waiting, round.watched)) waiting = null;
  const pinned = !begins && state.pinned?.id === fight.id ? fight : state.pinned;
  return { live: fight, pinned, waiting };
}

export function shownFight(state: MeterState): Fight | null {
  return state.pinned ?? state.live;
}

export function isLiveShown(state: MeterState): boolean {
  return state.live !== null && shownFight(state)?.id === state.live.id;
}

export function breakdownFor(state: MeterState, name: string): Breakdown {
  const shown = shownFight(state);
  if (shown === null) return { kind: 'none' };
  const live = isLiveShown(state);
  if (live && state.waiting !== null && sameName(state.waiting, name)) return { kind: 'waiting' };
  const src = shown.src.get(name);
  if (src !== undefined) return { kind: 'ready', src };
  return { kind: live ? 'waiting' : 'not kept' };
}

export function selectMember(state: MeterState, name: string): { state: MeterState; watch: string | null } {
  const shown = shownFight(state);
  if (shown === null) return { state, watch: null };
  const sel = find(shown.members, name)?.name ?? name;
  const withSel = (fight: Fight | null) => (fight !== null && fight.id === shown.id ? { ...fight, sel } : fight);
  const next: MeterState = { ...state, live: withSel(state.live), pinned: withSel(state.pinned) };
  if (!isLiveShown(state) || (shown.watched !== null && sameName(shown.watched, sel))) return { state: next, watch: null };
  return { state: { ...next, waiting: sel }, watch: sel };
}

export function togglePin(state: MeterState): MeterState {
  return { ...state, pinned: state.pinned !== null ? null : state.live };
}
