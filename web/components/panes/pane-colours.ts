// The few colours of the map and meter that do not follow the theme's variables.
import type { HazardKind, SectorGroup } from '../../core/map/legend';

/** Ground by sector group: [dark theme, light theme]. */
export const GROUND: Record<SectorGroup, readonly [string, string]> = {
  built: ['#2b313c', '#d9dde4'],
  open: ['#3a3826', '#e6e0c4'],
  wild: ['#24382a', '#cfe0cf'],
  peaks: ['#3d3630', '#ddd2c8'],
  under: ['#2c2520', '#d6ccc2'],
  water: ['#1d3550', '#c6d8ea'],
  air: ['#34465c', '#d5e2ef'],
  ley: ['#3b2c4a', '#ddd0ea'],
};

export const CORNER: Record<HazardKind, string> = { hurt: '#e0605a', dim: '#9aa3b5', rule: '#b18be0', good: '#6fb36e' };

export const INDOOR_BORDER = ['#9aa3b5', '#5d6676'] as const;
export const CORPSE = '#e0605a';
export const MATE_RING = '#4fb8c4';

/** Meter members in member order; the player always takes the accent colour. */
export const MEMBER_COLOURS = ['#62b8c8', '#c36fae', '#d56a5e', '#7fb877', '#7f9ce0', '#c9a14a', '#9a8fd6', '#5fb3a0'];
export const GROUP_SERIES = '#62b8c8';

export const ground = (group: SectorGroup, dark: boolean) => GROUND[group][dark ? 0 : 1];
