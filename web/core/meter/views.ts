// The meter's four views of a fight's members and the per-round figures it shows.
import type { CombatMember } from './combat';

export type MeterView = 'd' | 'h' | 'k' | 's';

export const METER_VIEWS: readonly { key: MeterView; label: string; field: 'dealt' | 'healed' | 'taken' | 'soaked' }[] = [
  { key: 'd', label: 'Damage', field: 'dealt' },
  { key: 'h', label: 'Healing', field: 'healed' },
  { key: 'k', label: 'Taken', field: 'taken' },
  { key: 's', label: 'Soaked', field: 'soaked' },
];

export function viewValue(member: CombatMember, view: MeterView): number {
  return member[METER_VIEWS.find((each) => each.key === view)!.field];
}

/** Highest first; equal values keep the message's order. */
export function membersByView(fight: { members: readonly CombatMember[] }, view: MeterView): CombatMember[] {
  return [...fight.members].sort((a, b) => viewValue(b, view) - viewValue(a, view));
}

export function perRound(x: number, rounds: number): number {
  return rounds <= 0 ? 0 : x / rounds;
}

export const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
