// Whether an appearance is the recommended one, and the hint under the font menu.
import { defaultAppearance, DEFAULT_FONT, type AppearanceSettings } from './settings';

export function isRecommendedLook(appearance: AppearanceSettings): boolean {
  const recommended = defaultAppearance();
  return (Object.keys(recommended) as (keyof AppearanceSettings)[]).every((key) => appearance[key] === recommended[key]);
}

export function fontHint(font: string): string {
  if (font === DEFAULT_FONT) return 'Recommended. Comes with Quillmere.';
  if (font === 'Cascadia Code') return 'Comes with Quillmere.';
  return 'From this computer.';
}
