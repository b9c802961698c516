import { mkdtempSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { GROUPS, debianLicence, debianPart, dpkgLookup, licenceDocument, npmPart, packageRoot, sourceAddress, type Part } from './parts';

describe('the package a bundled module belongs to', () => {
  it.each([
    ['/p/node_modules/svelte/src/internal/client/index.js', '/p/node_modules/svelte'],
    ['/p/node_modules/@fontsource/jetbrains-mono/files/a-400.woff2?url&no-inline', '/p/node_modules/@fontsource/jetbrains-mono'],
    ['/p/node_modules/a/node_modules/b/index.js', '/p/node_modules/a/node_modules/b'],
    ['/p/web/main.ts', null],
    ['\0vite/preload-helper.js', null],
    ['/p/node_modules/@scope', null],
  ])('%s → %s', (id, root) => {
    expect(packageRoot(id)).toBe(root);
  });
});

describe('a package source address', () => {
  it.each([
    [{ repository: 'sveltejs/svelte' }, 'https://github.com/sveltejs/svelte'],
    [{ repository: 'github:nodeca/pako' }, 'https://github.com/nodeca/pako'],
    [{ repository: { type: 'git', url: 'git+https://github.com/ceifa/wasmoon.git' } }, 'https://github.com/ceifa/wasmoon'],
    [{ repository: { url: 'git://github.com/x/y.git' } }, 'https://github.com/x/y'],
    [{ homepage: 'https://example.org/lib' }, 'https://example.org/lib'],
    [{}, ''],
  ])('%j → %s', (manifest, address) => {
    expect(sourceAddress(manifest)).toBe(address);
  });
});

describe('npm packages', () => {
  it('takes name, version, licence and every LICENSE or COPYING file; fonts form their own group', () => {
    const modules = mkdtempSync(join(tmpdir(), 'qm-licences-'));
    const lib = join(modules, 'lib');
    const font = join(modules, '@fontsource', 'font');
    for (const folder of [lib, font]) mkdirSync(folder, { recursive: true });
    writeFileSync(join(lib, 'package.json'), JSON.stringify({ name: 'lib', version: '1.2.3', license: 'MIT', repository: 'a/lib' }));
    writeFileSync(join(lib, 'LICENSE.md'), 'MIT text');
    writeFileSync(join(lib, 'COPYING'), 'more text');
    writeFileSync(join(lib, 'README.md'), 'not a licence');
    writeFileSync(join(font, 'package.json'), JSON.stringify({ name: '@fontsource/font', version: '5.0.0', license: 'OFL-1.1' }));
    writeFileSync(join(font, 'LICENSE'), 'OFL text');
    expect(npmPart(lib)).toEqual({
      name: 'lib',
      version: '1.2.3',
      license: 'MIT',
      group: GROUPS.page,
      url: 'https://github.com/a/lib',
      texts: ['more text', 'MIT text'],
    });
    expect(npmPart(font)).toMatchObject({ group: GROUPS.fonts, license: 'OFL-1.1', texts: ['OFL text'] });
  });
});

const MACHINE_READABLE = `Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: asio

Files: debian/*
License: GPL

Files: *
Copyright: 2003-2022 Someone
License: Boost

License: Boost
 Permission is hereby granted...
`;

describe('Debian copyright files', () => {
  it.each([
    ['the "Files: *" paragraph', MACHINE_READABLE, 'Boost'],
    ['the header when no paragraph covers every file', 'Format: x\nLicense: MIT\n\nFiles: src/*\nLicense: GPL\n', 'MIT'],
    ['nothing from a free-form file', 'This package was debianized by someone.\n', ''],
  ])('the licence comes from %s', (_, copyright, licence) => {
    expect(debianLicence(copyright)).toBe(licence);
  });

  const lookup = (pkg: string) => (pkg === 'missing' ? null : { version: '1.0-1', homepage: 'https://example.org/' });
  const read = (path: string) =>
    path === '/usr/share/doc/libasio-dev/copyright' || path === '/usr/share/doc/libssl3/copyright' ? MACHINE_READABLE : '';

  it('a compiled-in part carries its whole copyright file; a system library points to it', () => {
    expect(debianPart({ name: 'Asio', pkg: 'libasio-dev' }, GROUPS.host, lookup, read)).toEqual({
      name: 'Asio',
      version: '1.0-1',
      license: 'Boost',
      group: GROUPS.host,
      url: 'https://example.org/',
      texts: [MACHINE_READABLE],
    });
    const system = debianPart({ name: 'OpenSSL', pkg: 'libssl3' }, GROUPS.system, lookup, read);
    expect(system?.texts).toHaveLength(1);
    expect(system?.texts[0]).toContain('/usr/share/doc/libssl3/copyright');
    expect(debianPart({ name: 'Gone', pkg: 'missing' }, GROUPS.system, lookup, read)).toBeNull();
  });
});

describe('installed Debian packages', () => {
  it('reads version and home page from the listing; a package not listed is not installed', () => {
    const lookup = dpkgLookup('libssl3\t3.0.19-1~deb12u2\thttps://www.openssl.org/\nlibasio-dev\t1:1.22.1-1\t\n');
    expect(lookup('libssl3')).toEqual({ version: '3.0.19-1~deb12u2', homepage: 'https://www.openssl.org/' });
    expect(lookup('libasio-dev')).toEqual({ version: '1:1.22.1-1', homepage: '' });
    expect(lookup('libcurl4')).toBeNull();
    expect(dpkgLookup('')('libssl3')).toBeNull();
  });
});

describe('the asset document', () => {
  it('keeps the order of the parts and stores a text shared by two parts once', () => {
    const part = (name: string, texts: string[]): Part => ({ name, version: '1', license: 'MIT', group: 'g', url: '', texts });
    expect(licenceDocument([part('a', ['MIT']), part('b', ['ISC', 'MIT']), part('c', [])])).toEqual({
      items: [
        { name: 'a', version: '1', license: 'MIT', group: 'g', url: '', text: [0] },
        { name: 'b', version: '1', license: 'MIT', group: 'g', url: '', text: [1, 0] },
        { name: 'c', version: '1', license: 'MIT', group: 'g', url: '', text: [] },
      ],
      texts: ['MIT', 'ISC'],
    });
  });
});
