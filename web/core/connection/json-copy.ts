// Copies of received JSON values for each part that keeps or merges them. Objects are built
// without a prototype, so a member named "__proto__" stays a plain member and changes nothing.
import type { JsonValue } from './connection-types';

/** Nesting copied; anything deeper becomes null, so a hostile message cannot exhaust the stack. */
export const JSON_COPY_DEPTH = 64;

export function copyJson(value: JsonValue, depth = 0): JsonValue {
  if (value === null || typeof value !== 'object') return value;
  if (depth >= JSON_COPY_DEPTH) return null;
  if (Array.isArray(value)) return value.map((item) => copyJson(item, depth + 1));
  const copy = Object.create(null) as Record<string, JsonValue>;
  for (const key of Object.keys(value)) copy[key] = copyJson(value[key], depth + 1);
  return copy;
}
