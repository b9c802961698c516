// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { newProfile } from '../profiles/profiles';
import { testStore } from './test-support';
import StoreView from './StoreView.svelte';

describe('a view of the store document', () => {
  it('redraws after a change made in place and its notice, and after init loads', async () => {
    const { store, host } = testStore();
    host.files.profiles = {
      version: 1,
      profiles: [
        { id: 'dovetide', name: 'Dovetide' },
        { ...newProfile(), id: 'm', name: 'Mud' },
      ],
    };
    const target = document.createElement('div');
    const view = mount(StoreView, { target, props: { store } });
    const text = (id: string) => target.querySelector(`[data-testid="${id}"]`)!.textContent;
    expect(text('profiles')).toBe('Dovetide');
    await store.init();
    flushSync();
    expect(text('profiles')).toBe('Dovetide, Mud');
    store.data.settings.appearance.font = 'Cascadia Code';
    store.appearanceChanged();
    flushSync();
    expect(text('font')).toBe('Cascadia Code');
    store.data.profiles[1].name = 'Renamed';
    store.save();
    flushSync();
    expect(text('profiles')).toBe('Dovetide, Renamed');
    unmount(view);
  });
});
