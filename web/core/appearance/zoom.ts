// The web view's zoom: set through the host only when it changes, a failure logged and not retried.
export type SetZoom = (zoom: number) => Promise<unknown>;

export function zoomApplier(setZoom: SetZoom): (zoom: number) => Promise<void> {
  let last = 1;
  return async (zoom) => {
    if (zoom === last) return;
    last = zoom;
    try {
      await setZoom(zoom);
    } catch (error) {
      console.error("Couldn't zoom", error);
    }
  };
}
