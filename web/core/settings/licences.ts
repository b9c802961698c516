// The licence list of Settings › About: the "licenses.json" asset the build writes, read
// defensively, then searched, grouped and shown one item at a time.

export interface LicenceItem {
  name: string;
  version: string;
  license: string;
  group: string;
  url: string;
  /** Indices into the file's texts. */
  text: number[];
}

export interface LicenceFile {
  items: LicenceItem[];
  texts: string[];
}

export const LICENCE_FILE_NAME = 'licenses.json';

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The file's items and texts; anything that is no list of records becomes empty, never an error. */
export function readLicenceFile(value: unknown): LicenceFile {
  const record = (value ?? {}) as { items?: unknown; texts?: unknown };
  const items = Array.isArray(record.items) ? record.items : [];
  return {
    items: items
      .filter((item): item is Record<string, unknown> => typeof item === 'object' && item !== null)
      .map((item) => ({
        name: text(item.name),
        version: text(item.version),
        license: text(item.license),
        group: text(item.group),
        url: text(item.url),
        text: Array.isArray(item.text) ? item.text.filter((index): index is number => Number.isInteger(index)) : [],
      })),
    texts: Array.isArray(record.texts) ? record.texts.map(text) : [],
  };
}

/** The items whose name or licence contains the query, trimmed and ignoring case; an empty query keeps all. */
export function filterLicences(items: readonly LicenceItem[], query: string): LicenceItem[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === '') return [...items];
  return items.filter((item) => item.name.toLowerCase().includes(wanted) || item.license.toLowerCase().includes(wanted));
}

export interface LicenceGroup {
  group: string;
  items: LicenceItem[];
}

/** Groups in the order they first occur, each with its items in file order. */
export function groupLicences(items: readonly LicenceItem[]): LicenceGroup[] {
  const groups = new Map<string, LicenceItem[]>();
  for (const item of items) {
    const members = groups.get(item.group);
    if (members) members.push(item);
    else groups.set(item.group, [item]);
  }
  return [...groups].map(([group, members]) => ({ group, items: members }));
}

/** An item is known by its group, name and version together. */
export function licenceKey(item: LicenceItem): string {
  return JSON.stringify([item.group, item.name, item.version]);
}

export const TEXT_SEPARATOR = '\n\n———\n\n';

/** What an open item shows: its source, then its licence texts between lines of em dashes. */
export function licenceBody(item: LicenceItem, texts: readonly string[]): string {
  const source = item.url ? `Source: ${item.url}\n\n` : '';
  return source + item.text.map((index) => texts[index] ?? '').join(TEXT_SEPARATOR);
}
