// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { testStore } from '../../core/store/test-support';
import { setThemeColors } from '../../core/text/colors';
import { pageAppearance } from './page-appearance';

afterEach(() => {
  setThemeColors('#0f1115', '#c9ccd3');
});

async function started(desktop: boolean) {
  const setZoom = vi.fn(async () => {});
  const t = testStore({ desktop, appearance: pageAppearance(setZoom) });
  await t.store.init();
  const refreshed = { count: 0 };
  for (const tab of t.tabs) tab.output = { refreshColors: () => void refreshed.count++ };
  return { ...t, setZoom, refreshed };
}

const rootVar = (name: string) => document.documentElement.style.getPropertyValue(name);

describe('the store applying the appearance', () => {
  it('re-adjusts explicit colours for a new background, not for a new palette', async () => {
    const { store, refreshed } = await started(true);
    expect(rootVar('--bg')).toBe('#0f1115');
    store.data.settings.appearance.theme = 'midnight';
    store.appearanceChanged();
    expect([rootVar('--bg'), refreshed.count]).toEqual(['#000000', 1]);
    store.data.settings.appearance.palette = 'classic';
    store.appearanceChanged();
    expect([rootVar('--ansi-1'), refreshed.count]).toEqual(['#c23b3b', 1]);
  });

  it('zooms the desktop web view once per new zoom', async () => {
    const { store, setZoom } = await started(true);
    for (const zoom of [1, 1.3, 1.3, 2]) {
      store.data.settings.appearance.zoom = zoom;
      store.appearanceChanged();
    }
    expect(setZoom.mock.calls).toEqual([[1.3], [2]]);
  });

  it('leaves the zoom to the browser in the web client', async () => {
    const { store, setZoom } = await started(false);
    store.data.settings.appearance.zoom = 1.5;
    store.appearanceChanged();
    expect(setZoom).not.toHaveBeenCalled();
  });
});
