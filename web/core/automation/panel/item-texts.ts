// What a row of the panel's item list says about its item, and how a deleted item is named.
import { keyLabel } from '../keys';
import type { AnyItem, ItemKind } from './kinds';

export interface RowText {
  main: string;
  detail: string;
  /** The detail is a recorded Lua error. */
  error: boolean;
}

/** "Lua: " and the first line of the code that is neither blank nor a comment. */
export function luaSummary(code: string): string {
  const line = code.split(/\r?\n/).find((text) => text.trim() !== '' && !text.trim().startsWith('--'));
  return `Lua: ${(line ?? '').trim()}`;
}

function mainText(item: AnyItem): string {
  if ('key' in item) return item.key ? keyLabel(item.key) : '(no key)';
  if ('seconds' in item) return `Every ${item.seconds}s`;
  if ('pattern' in item) return item.pattern;
  return item.name;
}

function detailText(kind: ItemKind, item: AnyItem): string {
  if ('lua' in item && item.lua && kind !== 'actions') return luaSummary(item.send);
  if ('wholeLine' in item) return item.wholeLine ? 'whole line' : 'matching text';
  if ('gag' in item) {
    const parts: string[] = [];
    if (item.send.trim() !== '') parts.push(item.lua ? luaSummary(item.send) : `send ${item.send}`);
    if (item.gag) parts.push('hide line');
    if (item.substitute !== '') parts.push(`show “${item.substitute}”`);
    if (item.sound) parts.push(`play ${item.sound.file}`);
    return parts.join(' · ');
  }
  if ('send' in item) return item.send;
  return '';
}

export function rowText(kind: ItemKind, item: AnyItem, luaError?: { message: string } | null): RowText {
  if (luaError) return { main: mainText(item), detail: luaError.message, error: true };
  return { main: mainText(item), detail: detailText(kind, item), error: false };
}

const NAME_KEPT = 39;
const NAME_LIMIT = 40;

/** "Deleted alias "k"." with the name cut to 39 characters and "…" past 40, left out when empty. */
export function deletedText(singular: string, item: AnyItem): string {
  let name: string;
  if ('name' in item) name = item.name;
  else if ('pattern' in item) name = item.pattern;
  else if ('key' in item) name = item.key;
  else name = `every ${item.seconds}s`;
  const cut = [...name].length > NAME_LIMIT ? `${[...name].slice(0, NAME_KEPT).join('')}…` : name;
  return cut === '' ? `Deleted ${singular}.` : `Deleted ${singular} "${cut}".`;
}
