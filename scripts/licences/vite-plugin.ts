// Writes "licenses.json" into the built page: every npm package whose code or files the page and
// its workers bundle, and, for the desktop app's page, what the host compiles in and links. The
// Debian package's copyright file is made from the same list, so the two never disagree.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { debianCopyright, type CopyrightOptions } from './debian-copyright.js';
import type { Plugin } from 'vite';
import {
  COMPILED_IN,
  GROUPS,
  SYSTEM_LIBRARIES,
  debianPart,
  dpkgLookup,
  licenceDocument,
  npmPart,
  packageRoot,
  type DebianLookup,
  type Part,
} from './parts.js';

/** One dpkg-query for every package: it lists those installed even when it fails over the others. */
function installedPackages(packages: readonly string[]): DebianLookup {
  const args = ['-W', '-f=${Package}\t${Version}\t${Homepage}\n', '--', ...packages];
  try {
    return dpkgLookup(execFileSync('dpkg-query', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }));
  } catch (error) {
    return dpkgLookup(String((error as { stdout?: unknown }).stdout ?? ''));
  }
}

export interface LicenceListOptions {
  /** Add the host's parts: the page is being built into the desktop app. */
  host: boolean;
  /** Also write the package's copyright file here (outside the page). */
  copyright?: { path: string } & CopyrightOptions;
}

/** The page's plugin, and the one each worker build adds so its packages are counted too. */
export function licenceList({ host, copyright }: LicenceListOptions): { page: Plugin; worker: Plugin } {
  const roots = new Set<string>();
  const collect = (bundle: Record<string, { type: string; moduleIds?: readonly string[] }>) => {
    for (const chunk of Object.values(bundle)) {
      for (const id of chunk.type === 'chunk' ? (chunk.moduleIds ?? []) : []) {
        const root = packageRoot(id);
        if (root) roots.add(root);
      }
    }
  };
  const worker: Plugin = {
    name: 'quillmere-licences-worker',
    apply: 'build',
    generateBundle: (_, bundle) => collect(bundle),
  };
  const page: Plugin = {
    name: 'quillmere-licences',
    apply: 'build',
    generateBundle(_, bundle) {
      collect(bundle);
      const npm = [...roots].map(npmPart).sort((a, b) => a.group.localeCompare(b.group) || a.name.localeCompare(b.name));
      const parts: Part[] = [...npm.filter((part) => part.group === GROUPS.page), ...npm.filter((part) => part.group === GROUPS.fonts)];
      if (host) {
        const read = (path: string) => readFileSync(path, 'utf8');
        const lookup = installedPackages([...COMPILED_IN, ...SYSTEM_LIBRARIES].map((entry) => entry.pkg));
        for (const [group, list] of [
          [GROUPS.host, COMPILED_IN],
          [GROUPS.system, SYSTEM_LIBRARIES],
        ] as const) {
          for (const entry of list) {
            const part = debianPart(entry, group, lookup, read);
            if (part) parts.push(part);
            else this.warn(`${entry.pkg} is not installed: ${entry.name} is left out of the licence list`);
          }
        }
      }
      this.emitFile({ type: 'asset', fileName: 'licenses.json', source: JSON.stringify(licenceDocument(parts)) });
      if (copyright) writeFileSync(copyright.path, debianCopyright(parts, copyright));
    },
  };
  return { page, worker };
}
