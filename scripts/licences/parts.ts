// The open-source parts a build is made from, found from what it bundles and what the host links,
// each with its own licence texts; written as the page asset "licenses.json".
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

export interface Part {
  name: string;
  version: string;
  license: string;
  group: string;
  url: string;
  /** The licence texts as the part carries them. */
  texts: string[];
}

export const GROUPS = {
  page: 'In the page',
  fonts: 'Fonts',
  host: 'Compiled into the program',
  system: 'System libraries',
} as const;

const MODULES = '/node_modules/';
const LICENCE_FILE = /^(licen[cs]e|copying)([.-].*)?$/i;

/** The folder of the package a bundled module belongs to, or null for the project's own code. */
export function packageRoot(moduleId: string): string | null {
  const path = moduleId.replace(/[?#].*$/, '');
  if (path.startsWith('\0')) return null;
  const at = path.lastIndexOf(MODULES);
  if (at < 0) return null;
  const segments = path.slice(at + MODULES.length).split('/');
  const depth = segments[0].startsWith('@') ? 2 : 1;
  if (segments.length <= depth) return null;
  return path.slice(0, at + MODULES.length) + segments.slice(0, depth).join('/');
}

/** A package.json repository or homepage as a web address. */
export function sourceAddress(manifest: { repository?: unknown; homepage?: unknown }): string {
  const repository = manifest.repository;
  const raw = typeof repository === 'string' ? repository : ((repository as { url?: unknown } | undefined)?.url ?? manifest.homepage);
  if (typeof raw !== 'string') return '';
  const github = /^(?:github:)?([\w.-]+\/[\w.-]+)$/.exec(raw);
  if (github) return `https://github.com/${github[1]}`;
  return raw
    .replace(/^git\+/, '')
    .replace(/^git:\/\//, 'https://')
    .replace(/\.git$/, '');
}

function licenceTexts(folder: string): string[] {
  return readdirSync(folder)
    .filter((name) => LICENCE_FILE.test(name))
    .sort()
    .map((name) => readFileSync(join(folder, name), 'utf8'));
}

/** One npm package of the bundle; the fonts' packages form their own group. */
export function npmPart(root: string): Part {
  const manifest = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')) as Record<string, unknown>;
  const name = String(manifest.name ?? '');
  return {
    name,
    version: String(manifest.version ?? ''),
    license: typeof manifest.license === 'string' ? manifest.license : '',
    group: name.startsWith('@fontsource/') ? GROUPS.fonts : GROUPS.page,
    url: sourceAddress(manifest),
    texts: licenceTexts(root),
  };
}

/** The licence of a machine-readable Debian copyright file's "Files: *" paragraph, else of its header. */
export function debianLicence(copyright: string): string {
  const paragraphs = copyright.split(/\n\s*\n/);
  const licence = (paragraph: string | undefined) => /^License:[ \t]*(\S.*)$/m.exec(paragraph ?? '')?.[1].trim() ?? '';
  return licence(paragraphs.find((paragraph) => /^Files:\s*\*\s*$/m.test(paragraph))) || licence(paragraphs[0]);
}

/** Version and home page of an installed Debian package, or null when it is not installed. */
export type DebianLookup = (pkg: string) => { version: string; homepage: string } | null;

/** The lookup over dpkg-query's lines of package, version and home page, separated by tabs. */
export function dpkgLookup(listing: string): DebianLookup {
  const found = new Map(
    listing
      .split('\n')
      .filter((line) => line.includes('\t'))
      .map((line) => {
        const [pkg, version, homepage = ''] = line.split('\t');
        return [pkg, { version, homepage }] as const;
      }),
  );
  return (pkg) => found.get(pkg) ?? null;
}

export interface DebianPart {
  name: string;
  /** The Debian package whose copyright file covers it. */
  pkg: string;
}

/** What the host compiles in from headers: their copyright files carry the licence texts. */
export const COMPILED_IN: readonly DebianPart[] = [
  { name: 'Asio (standalone)', pkg: 'libasio-dev' },
  { name: 'nlohmann-json', pkg: 'nlohmann-json3-dev' },
];

/** The shared libraries the host links, as Debian installs them. */
export const SYSTEM_LIBRARIES: readonly DebianPart[] = [
  { name: 'GTK 3', pkg: 'libgtk-3-0' },
  { name: 'WebKitGTK', pkg: 'libwebkit2gtk-4.1-0' },
  { name: 'OpenSSL', pkg: 'libssl3' },
  { name: 'libcurl', pkg: 'libcurl4' },
  { name: 'libsodium', pkg: 'libsodium23' },
  { name: 'Brotli', pkg: 'libbrotli1' },
  { name: 'libsecret', pkg: 'libsecret-1-0' },
];

export const copyrightPath = (pkg: string) => `/usr/share/doc/${pkg}/copyright`;

/** A host part from its Debian package; null when the package is not installed here. */
export function debianPart(part: DebianPart, group: string, lookup: DebianLookup, read: (path: string) => string): Part | null {
  const found = lookup(part.pkg);
  if (!found) return null;
  const copyright = read(copyrightPath(part.pkg));
  const texts =
    group === GROUPS.system
      ? [
          `Installed with the system as the Debian package ${part.pkg}: its copyright and licence notices are in ${copyrightPath(part.pkg)}.`,
        ]
      : [copyright];
  return { name: part.name, version: found.version, license: debianLicence(copyright), group, url: found.homepage, texts };
}

/** The asset's document: items in the order given, each text stored once. */
export function licenceDocument(parts: readonly Part[]): { items: unknown[]; texts: string[] } {
  const texts: string[] = [];
  const indexOf = (text: string) => {
    const at = texts.indexOf(text);
    return at >= 0 ? at : texts.push(text) - 1;
  };
  const items = parts.map(({ texts: own, ...item }) => ({ ...item, text: own.map(indexOf) }));
  return { items, texts };
}
