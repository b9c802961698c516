// The monospace fonts of FONT_CANDIDATES present on this computer, measured on a 2D canvas once.
import { PROBE_SIZE_PX, PROBE_TEXT, probeFonts } from '../../core/appearance/fonts';

let found: string[] | null = null;

export function installedFonts(doc: Document = document): string[] {
  if (found) return found;
  const context = doc.createElement('canvas').getContext?.('2d') ?? null;
  if (!context) return (found = []);
  found = probeFonts((family) => {
    context.font = `${PROBE_SIZE_PX}px ${family}`;
    return context.measureText(PROBE_TEXT).width;
  });
  return found;
}
