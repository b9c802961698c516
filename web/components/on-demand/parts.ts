// The parts of the page that load on first use, each its own chunk.
import type { Component } from 'svelte';

// Each part takes its own props; the main page passes them through.
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- no one props type fits every part
type AnyComponent = Component<any>;
export type PartLoader = () => Promise<{ default: AnyComponent }>;

export const PARTS = {
  automation: () => import('../automation/AutomationPanel.svelte'),
  editor: () => import('../profile-editor/ProfileEditor.svelte'),
  settings: () => import('../settings/Settings.svelte'),
  map: () => import('../panes/MapPane.svelte'),
  meter: () => import('../panes/MeterPane.svelte'),
} satisfies Record<string, PartLoader>;

export type PartName = keyof typeof PARTS;

/** The parts whose failure to load offers a reload. */
export const RELOADABLE_PARTS: readonly PartName[] = ['automation', 'editor', 'settings'];

const loaded = new Map<PartLoader, AnyComponent>();

/** The part's component once it has loaded, else null. */
export function loadedPart(load: PartLoader): AnyComponent | null {
  return loaded.get(load) ?? null;
}

export async function loadPart(load: PartLoader): Promise<AnyComponent> {
  const found = loaded.get(load);
  if (found) return found;
  const component = (await load()).default;
  loaded.set(load, component);
  return component;
}
