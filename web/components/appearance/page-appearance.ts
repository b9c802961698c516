// The page's appearance as the store calls it: the colour-class sheet installed once for the
// document, then themes, fonts and zoom applied on request.
import { themeById } from '../../core/appearance/themes';
import { zoomApplier, type SetZoom } from '../../core/appearance/zoom';
import type { AppearanceApi } from '../../core/appearance/appearance-api';
import { installAnsiClasses } from './ansi-sheet';
import { applyAppearance } from './apply';

export function pageAppearance(setZoom: SetZoom, doc: Document = document): AppearanceApi {
  installAnsiClasses(doc);
  return {
    applyAppearance: (appearance) => applyAppearance(appearance, doc),
    applyZoom: zoomApplier(setZoom),
    isDarkTheme: (id) => themeById(id).dark,
  };
}
