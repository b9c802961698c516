// The option lists of the Settings dialog's menus.

export const HISTORY_SIZE_CHOICES: readonly number[] = [50, 100, 200, 500, 1000];
export const SCROLLBACK_CHOICES: readonly number[] = [2000, 5000, 10000, 20000, 50000];

/** The offered values, plus the current one in its place when the menu does not offer it. */
export function choicesWith(offered: readonly number[], current: number): number[] {
  return offered.includes(current) ? [...offered] : [...offered, current].sort((a, b) => a - b);
}

/** "Keep logs for": 0 keeps them always. */
export function logDaysLabel(days: number): string {
  return days === 0 ? 'Always' : `${days} days`;
}
