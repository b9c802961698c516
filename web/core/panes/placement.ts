// Where the map pane goes: a bottom sheet in small windows; docked beside the output when the
// output keeps room for 80 columns; else floating over it.

export type MapMode = 'docked' | 'floating' | 'sheet';

export const SHEET_MAX_PX = 640;
export const DOCKED_MAP_PX = 360;
export const DOCKED_METER_PX = 340;
export const OUTPUT_COLUMNS = 80;
/** The output's own padding and scroll bar. */
export const OUTPUT_CHROME_PX = 36;
/** Below this width panes take less room: the meter becomes a sheet and only one pane shows. */
export const NARROW_PX = 600;

export function mapPlacement(windowWidth: number, available: number, charWidth: number): MapMode {
  if (windowWidth <= SHEET_MAX_PX) return 'sheet';
  return available >= OUTPUT_COLUMNS * charWidth + OUTPUT_CHROME_PX + DOCKED_MAP_PX ? 'docked' : 'floating';
}
