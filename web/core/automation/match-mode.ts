// How a rule's pattern matches a text; every mode ignores case.
export type MatchMode = 'contains' | 'start' | 'exact' | 'regex';

export const MATCH_MODES: readonly MatchMode[] = ['contains', 'start', 'exact', 'regex'];

export function isMatchMode(value: unknown): value is MatchMode {
  return (MATCH_MODES as readonly unknown[]).includes(value);
}
