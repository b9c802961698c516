// The meter's words and numbers: the head's chip, the foot, the sheet's peek line, and numbers
// grouped by thousands.
import type { CombatMember } from './combat';
import { isLiveShown, shownFight, type Fight, type MeterState } from './fold';
import { perRound, sameName } from './views';

/** Seconds in a combat round, for the rows' "a second" tooltips. */
export const ROUND_SECONDS = 3;

export const formatNumber = (n: number) => Math.round(n).toLocaleString('en-US');

/** A rounded percentage; 0 when the whole is 0. */
export const share = (part: number, whole: number) => (whole <= 0 ? 0 : Math.round((part / whole) * 100));

const rounds = (n: number) => `${n} ${n === 1 ? 'round' : 'rounds'}`;

export function chipText(state: MeterState): string | null {
  const shown = shownFight(state);
  if (shown === null) return null;
  if (state.pinned !== null) return `Pinned · ${rounds(shown.round)}`;
  if (isLiveShown(state) && !shown.ended) return `Live · round ${shown.round}`;
  return `Last fight · ${rounds(shown.round)}`;
}

/** The rows and cards are dimmed while a fight is shown that is not live, or is pinned. */
export function dimmed(state: MeterState): boolean {
  return shownFight(state) !== null && (!isLiveShown(state) || state.pinned !== null);
}

function me(fight: Fight): CombatMember | undefined {
  return fight.members.find((member) => sameName(member.name, fight.me));
}

function condition(fight: Fight): string {
  return fight.pct !== null ? `${fight.pct}%` : (fight.cond ?? '');
}

export function footText(state: MeterState): { target: string; pinned: boolean; round: string } | null {
  const shown = shownFight(state);
  if (shown === null) return null;
  const target = shown.target === '' ? '' : `${shown.target[0].toUpperCase()}${shown.target.slice(1)}`;
  return {
    target: [target, condition(shown)].filter((part) => part !== '').join(' '),
    pinned: state.pinned !== null && !isLiveShown(state),
    round: `round ${shown.round} · ${shown.seconds}s`,
  };
}

/** The lowered sheet's one line. */
export function peekText(state: MeterState): string {
  const fight = shownFight(state);
  const mine = fight ? me(fight) : undefined;
  if (!fight || !mine) return 'Meter: a fight fills it';
  const groupDealt = fight.members.reduce((sum, member) => sum + member.dealt, 0);
  return [`${formatNumber(perRound(mine.dealt, fight.round))}/rd`, `${share(mine.dealt, groupDealt)}% of group`, condition(fight)]
    .filter((part) => part !== '')
    .join(' · ');
}
