import { describe, expect, it } from 'vitest';
import { filterLicences, groupLicences, licenceBody, licenceKey, readLicenceFile, type LicenceItem } from './licences';

const item = (name: string, license: string, group: string, text: number[] = [], url = ''): LicenceItem => ({
  name,
  version: '1.0',
  license,
  group,
  url,
  text,
});

const ITEMS = [
  item('svelte', 'MIT', 'In the page'),
  item('@fontsource/jetbrains-mono', 'OFL-1.1', 'Fonts'),
  item('pako', '(MIT AND Zlib)', 'In the page'),
  item('OpenSSL', 'Apache-2.0', 'System libraries'),
];

describe('searching and grouping licences', () => {
  it.each([
    ['', ['svelte', '@fontsource/jetbrains-mono', 'pako', 'OpenSSL']],
    ['  OFL ', ['@fontsource/jetbrains-mono']],
    ['zlib', ['pako']],
    ['mit', ['svelte', 'pako']],
    ['SSL', ['OpenSSL']],
    ['nothing', []],
  ])('%j keeps %j', (query, names) => {
    expect(filterLicences(ITEMS, query).map((kept) => kept.name)).toEqual(names);
  });

  it('groups in the order they first occur; a group with nothing kept disappears', () => {
    expect(groupLicences(ITEMS).map(({ group, items }) => [group, items.map((kept) => kept.name)])).toEqual([
      ['In the page', ['svelte', 'pako']],
      ['Fonts', ['@fontsource/jetbrains-mono']],
      ['System libraries', ['OpenSSL']],
    ]);
    expect(groupLicences(filterLicences(ITEMS, 'mit')).map(({ group }) => group)).toEqual(['In the page']);
  });

  it('an item is known by group, name and version together', () => {
    expect(licenceKey(item('a', 'MIT', 'x'))).not.toBe(licenceKey(item('a', 'MIT', 'y')));
    expect(licenceKey({ ...item('a', 'MIT', 'x'), version: '2' })).not.toBe(licenceKey(item('a', 'MIT', 'x')));
  });
});

describe('an open item', () => {
  it.each([
    ['its source, then its one text', item('a', 'MIT', 'g', [0], 'https://example.org'), 'Source: https://example.org\n\nFIRST'],
    ['texts joined by a line of em dashes', item('a', 'MIT', 'g', [0, 1]), 'FIRST\n\n———\n\nSECOND'],
    ['a missing index as an empty text', item('a', 'MIT', 'g', [1, 7]), 'SECOND\n\n———\n\n'],
    ['nothing at all', item('a', 'MIT', 'g'), ''],
  ])('%s', (_, shown, body) => {
    expect(licenceBody(shown, ['FIRST', 'SECOND'])).toBe(body);
  });
});

describe('reading the file', () => {
  it.each([
    ['not an object', 'text', { items: [], texts: [] }],
    ['null', null, { items: [], texts: [] }],
    ['lists of the wrong things', { items: [3, null, 'x'], texts: [1] }, { items: [], texts: [''] }],
    [
      'an item with missing and mistyped fields',
      { items: [{ name: 'a', text: [0, 'x', 1.5] }], texts: ['T'] },
      { items: [{ name: 'a', version: '', license: '', group: '', url: '', text: [0] }], texts: ['T'] },
    ],
  ])('%s', (_, value, file) => {
    expect(readLicenceFile(value)).toEqual(file);
  });
});
