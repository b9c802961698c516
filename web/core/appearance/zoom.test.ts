import { afterEach, describe, expect, it, vi } from 'vitest';
import { zoomApplier } from './zoom';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('zoomApplier', () => {
  it('calls the web view once per new value, and not for the starting 1', async () => {
    const setZoom = vi.fn(async () => {});
    const applyZoom = zoomApplier(setZoom);
    for (const zoom of [1, 1.3, 1.3, 0.5, 1]) await applyZoom(zoom);
    expect(setZoom.mock.calls).toEqual([[1.3], [0.5], [1]]);
  });

  it('logs a failure once and does not retry the same value', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const setZoom = vi.fn(async () => {
      throw new Error('no web view');
    });
    const applyZoom = zoomApplier(setZoom);
    await applyZoom(1.2);
    await applyZoom(1.2);
    expect(setZoom).toHaveBeenCalledTimes(1);
    expect(logged).toHaveBeenCalledWith("Couldn't zoom", expect.any(Error));
  });
});
