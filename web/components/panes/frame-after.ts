// Work put off until the frame after the next one, so that the next frame draws without it.

/** Runs `work` in the frame after the next; the answer cancels it if it has not run. */
export function inFrameAfterNext(work: () => void): () => void {
  let id = requestAnimationFrame(() => {
    id = requestAnimationFrame(work);
  });
  return () => cancelAnimationFrame(id);
}
