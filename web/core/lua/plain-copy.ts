// The copy of a page value that crosses to the Lua worker: texts, numbers and booleans, lists
// and maps of them, nothing deeper than `depth` levels (the value itself is level 1).
import type { PlainValue } from './protocol';

export function plainCopy(value: unknown, depth = 20): PlainValue {
  if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') return value;
  if (value === null || typeof value !== 'object' || depth < 1) return undefined;
  if (Array.isArray(value)) {
    const items: PlainValue[] = new Array(value.length);
    value.forEach((item, i) => {
      const copy = plainCopy(item, depth - 1);
      if (copy !== undefined) items[i] = copy;
    });
    return items;
  }
  // A null prototype keeps a member named "__proto__" an ordinary member.
  const members: { [key: string]: PlainValue } = Object.create(null);
  for (const [key, member] of Object.entries(value)) {
    const copy = plainCopy(member, depth - 1);
    if (copy !== undefined) members[key] = copy;
  }
  return members;
}
