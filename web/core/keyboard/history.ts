// Stepping through a tab's typed lines from the command input.
import { clamp } from '../values';

export interface HistoryCursor {
  readonly history: readonly string[];
  readonly historyPos: number;
  readonly historyDraft: string;
  readonly draft: string;
}

export interface HistoryStep {
  historyPos: number;
  historyDraft: string;
  draft: string;
  /** The position changed, so the draft was replaced. */
  moved: boolean;
}

/** The cursor after one step back (-1) or forward (+1); null with an empty history. */
export function stepHistory(cursor: HistoryCursor, step: 1 | -1): HistoryStep | null {
  const { history } = cursor;
  const end = history.length;
  if (end === 0) return null;
  const from = clamp(cursor.historyPos, 0, end);
  const historyDraft = from === end ? cursor.draft : cursor.historyDraft;
  let to = from + step;
  // The kept command is already showing: going back starts at the entry before it.
  if (from === end && step < 0 && end > 1 && cursor.draft === history[end - 1]) to -= 1;
  to = clamp(to, 0, end);
  if (to === from) return { historyPos: from, historyDraft, draft: cursor.draft, moved: false };
  return { historyPos: to, historyDraft, draft: to === end ? historyDraft : history[to], moved: true };
}

/** The tab's input fields that a history step changes. */
export interface HistoryTab extends HistoryCursor {
  historyPos: number;
  historyDraft: string;
  draft: string;
}

/** Steps the tab's history; true when the draft was replaced (the caret then goes to its end). */
export function stepTabHistory(tab: HistoryTab, step: 1 | -1): boolean {
  const next = stepHistory(tab, step);
  if (next === null) return false;
  tab.historyPos = next.historyPos;
  tab.historyDraft = next.historyDraft;
  if (next.moved) tab.draft = next.draft;
  return next.moved;
}
