// The bounds a rule's match is held to on one game line, shared by the engine's guard and the
// slow-pattern probe that keeps such rules out in the first place.

/** A rule whose match on one line is slower than this is switched off. */
export const SLOW_RULE_MS = 100;

/** The longest game line a rule is matched against: the output view finishes a line at this many characters. */
export const LONGEST_LINE = 16_384;
