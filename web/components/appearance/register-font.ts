// Makes the faces of one of the client's own font families known to the page, once per page life.
// Faces load only when text needs them, and text shows in a fallback until they have.
import { SUBSET_RANGES } from '../../core/appearance/fonts';
import { FONT_FILES } from './font-files';

const registered = new Set<string>();

export function registerFont(name: string, doc: Document = document): void {
  const files = Object.hasOwn(FONT_FILES, name) ? FONT_FILES[name as keyof typeof FONT_FILES] : null;
  const Face = doc.defaultView?.FontFace;
  if (!files || registered.has(name) || typeof Face !== 'function' || !doc.fonts) return;
  registered.add(name);
  for (const file of files) {
    const face = new Face(name, `url("${file.url}") format("woff2")`, {
      weight: file.weight,
      unicodeRange: SUBSET_RANGES[file.subset],
      display: 'swap',
    });
    doc.fonts.add(face);
  }
}
