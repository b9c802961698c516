import { describe, expect, it } from 'vitest';
import { debianCopyright } from './debian-copyright';
import { GROUPS, type Part } from './parts';

const part = (over: Partial<Part>): Part => ({
  name: 'pako',
  version: '3.0.3',
  license: 'MIT AND Zlib',
  group: GROUPS.page,
  url: 'https://github.com/nodeca/pako',
  texts: ['(The MIT License)\n\nCopyright (C) 2014-2017 by Vitaly Puzrin and Andrei Tuputcyn\n\nPermission is hereby granted…\r\n'],
  ...over,
});

const options = { contact: 'Quillmere developers <q@example.org>', program: 'usr/lib/quillmere/quillmere' };

/** The file's paragraphs, each as its fields' first lines and continuation lines. */
function paragraphs(text: string): string[][] {
  return text
    .trimEnd()
    .split('\n\n')
    .map((paragraph) => paragraph.split('\n'));
}

describe('the package copyright file', () => {
  it("has a header, the program's own paragraph, then one per bundled part", () => {
    const file = debianCopyright([part({}), part({ name: 'GTK 3', group: GROUPS.system, texts: ['see its package'] })], options);
    const [header, own, pako, ...rest] = paragraphs(file);
    expect(header[0]).toBe('Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/');
    expect(header.join('\n')).toContain('GTK 3 3.0.3');
    expect(own[0]).toBe('Files: *');
    expect(pako).toContain('Files: usr/lib/quillmere/quillmere');
    expect(pako).toContain('Copyright: Copyright (C) 2014-2017 by Vitaly Puzrin and Andrei Tuputcyn');
    expect(pako).toContain('Comment: pako 3.0.3, https://github.com/nodeca/pako (in the page)');
    expect(rest).toEqual([]);
  });

  it('indents licence texts so that no line can start a field or end the paragraph', () => {
    const text = 'License: fake\n\nFiles: *\n   \nlast line   ';
    const [, , paragraph] = paragraphs(debianCopyright([part({ license: 'X', texts: [text] })], options));
    const at = paragraph.indexOf('License: X');
    expect(paragraph.slice(at + 1, at + 6)).toEqual([' License: fake', ' .', ' Files: *', ' .', ' last line']);
    expect(paragraph.slice(at + 1).every((line) => line.startsWith(' ') || line.startsWith('Comment: '))).toBe(true);
  });

  it.each([
    [[], 'the pako authors'],
    [['no notice here'], 'the pako authors'],
    [['© 2020 A\n(c) 2021 B', '© 2020 A'], '© 2020 A\n (c) 2021 B'],
  ])('takes the holders from the texts: %j', (texts, holders) => {
    const file = debianCopyright([part({ texts })], options);
    expect(file).toContain(`Copyright: ${holders}\n`);
  });

  it('names an unknown licence rather than leaving the field empty', () => {
    expect(debianCopyright([part({ license: '', texts: [] })], options)).toContain('License: unknown\nComment:');
  });
});
