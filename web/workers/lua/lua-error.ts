// Lua error texts as the tab shows them.

/** The text the prelude gives for its time-out value. */
export const TIMEOUT_MARK = '!!QM_TIMEOUT!!';
export const TIMEOUT_TEXT = 'took longer than 0.2 seconds and was stopped';
export const MEMORY_TEXT = 'used too much memory and was stopped';

export interface ParsedLuaError {
  chunk: string | null;
  line: number | null;
  message: string;
}

const POSITIONED = /^([^:\n]+):(\d+): ([\s\S]*)$/;

/** Splits "chunk:line: message"; a text without that position is all message. */
export function parseLuaError(text: string): ParsedLuaError {
  const trimmed = text.trim();
  const found = POSITIONED.exec(trimmed);
  const parsed = found ? { chunk: found[1], line: Number(found[2]), message: found[3] } : { chunk: null, line: null, message: trimmed };
  if (parsed.message.includes('not enough memory')) parsed.message = MEMORY_TEXT;
  return parsed;
}
