// Writes "licenses.json" into the built page: every npm package whose code or files the page and
// its workers bundle, and, for the desktop app's page, what the host compiles in and links.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import {
  COMPILED_IN,
  GROUPS,
  SYSTEM_LIBRARIES,
  debianPart,
  licenceDocument,
  npmPart,
  packageRoot,
  type DebianLookup,
  type Part,
} from './parts.js';

const debianLookup: DebianLookup = (pkg) => {
  try {
    const [version, homepage] = execFileSync('dpkg-query', ['-W', '-f=${Version}\n${Homepage}', '--', pkg], { encoding: 'utf8' }).split(
      '\n',
    );
    return version ? { version, homepage: homepage ?? '' } : null;
  } catch {
    return null;
  }
};

export interface LicenceListOptions {
  /** Add the host's parts: the page is being built into the desktop app. */
  host: boolean;
}

/** The page's plugin, and the one each worker build adds so its packages are counted too. */
export function licenceList({ host }: LicenceListOptions): { page: Plugin; worker: Plugin } {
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
        for (const [group, list] of [
          [GROUPS.host, COMPILED_IN],
          [GROUPS.system, SYSTEM_LIBRARIES],
        ] as const) {
          for (const entry of list) {
            const part = debianPart(entry, group, debianLookup, read);
            if (part) parts.push(part);
            else this.warn(`${entry.pkg} is not installed: ${entry.name} is left out of the licence list`);
          }
        }
      }
      this.emitFile({ type: 'asset', fileName: 'licenses.json', source: JSON.stringify(licenceDocument(parts)) });
    },
  };
  return { page, worker };
}
