// For component tests of the main page: let the store load, tabs start and frames run; show the page.
import { render } from '@testing-library/svelte';
import { tick } from 'svelte';
import MainPage from '../MainPage.svelte';
import type { PageWorld } from './test-world.svelte';

/** Lets the store load, tabs start and frames run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) {
    await new Promise((done) => setTimeout(done, 20));
    await tick();
  }
}

/** The main page over `world`, settled. */
export async function show(world: PageWorld): Promise<PageWorld> {
  render(MainPage, { props: { store: world.store, updates: world.updates } });
  await settle();
  return world;
}
