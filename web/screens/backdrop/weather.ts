// Clouds, rain, snow and the storm's flash, drawn over outdoor scenes.
import { cellX, cellY, type Frame } from './frame-context';
import { rgb } from './grid';
import { noise } from './noise';
import { cloudCover } from './sun';
import { MAX_GLYPH_ALPHA } from './cells';

/** Share of rows the cloud band covers. */
export const CLOUD_ROWS = 0.32;
export const RAIN_DENSITY = 0.035;
export const SNOW_DENSITY = 0.02;
/** Rain slants this many columns per row fallen. */
export const RAIN_SLANT = 0.28;
export const FLASH_SECONDS = 2;
const CLOUD = rgb(120, 128, 150);
const CLOUD_LIT = rgb(220, 225, 255);
const RAIN = rgb(150, 170, 210);
const SNOW = rgb(230, 236, 250);

interface Mote {
  col: number;
  row: number;
  speed: number;
  phase: number;
}

export interface WeatherState {
  drops: Mote[];
  flakes: Mote[];
  storm: { t: number; next: number; x: number };
}

export const newWeather = (): WeatherState => ({ drops: [], flakes: [], storm: { t: -1, next: 8, x: 0 } });

/** In-flight drops and flakes are dropped, as on a resize. */
export function resetWeather(state: WeatherState): void {
  state.drops.length = 0;
  state.flakes.length = 0;
}

function fill(motes: Mote[], count: number, f: Frame, speed: readonly [number, number], anywhere: boolean): void {
  if (motes.length > count) motes.length = count;
  while (motes.length < count) {
    motes.push({
      col: f.random() * f.L.COLS,
      row: anywhere ? f.random() * f.L.ROWS : -f.random() * 4,
      speed: speed[0] + f.random() * (speed[1] - speed[0]),
      phase: f.random() * Math.PI * 2,
    });
  }
}

/** The storm's flash: how lit the sky is now, 0..1. */
export function flashLight(state: WeatherState): number {
  const t = state.storm.t;
  return t >= 0 && t < FLASH_SECONDS ? Math.max(0, 1 - t / FLASH_SECONDS) * (t < 0.15 ? 1 : 0.6) : 0;
}

export function drawWeather(f: Frame, state: WeatherState): void {
  const { L, w, dt } = f;
  const cover = cloudCover(w);
  const flash = flashLight(state);
  if (cover > 0.05) {
    const bandRows = Math.ceil(L.ROWS * CLOUD_ROWS);
    const chars = ['=', '~', '-'];
    for (let row = 0; row < bandRows; row += 1) {
      const thin = 1 - row / bandRows;
      for (let col = 0; col < L.COLS; col += 1) {
        const n = noise(Math.floor(col + f.seconds * 0.6) * 0.13, row);
        if (n > cover * thin * 0.9) continue;
        const lit = flash > 0 && Math.abs(col - state.storm.x) < 14;
        const alpha = Math.min(MAX_GLYPH_ALPHA, (0.1 + 0.18 * cover) * thin + (lit ? 0.35 * flash : 0));
        f.glyphs.glyph(chars[Math.floor(n * 97) % 3], cellX(f, col), cellY(row), lit ? CLOUD_LIT : CLOUD, alpha);
      }
    }
  }
  const rain = w.X.rain + 1.5 * w.X.storm;
  fill(state.drops, Math.round(L.COLS * L.ROWS * RAIN_DENSITY * rain), f, [16, 24], true);
  for (const drop of state.drops) {
    drop.row += drop.speed * dt;
    drop.col += drop.speed * dt * RAIN_SLANT;
    const bottom = L.ROWS - 2;
    if (drop.row >= bottom) {
      f.glyphs.glyph(drop.phase > Math.PI ? '.' : ',', cellX(f, drop.col), cellY(bottom), RAIN, 0.3);
      drop.row = -f.random() * 3;
      drop.col = f.random() * L.COLS;
      continue;
    }
    f.glyphs.glyph('/', cellX(f, drop.col), cellY(drop.row), RAIN, 0.28);
  }
  fill(state.flakes, Math.round(L.COLS * L.ROWS * SNOW_DENSITY * w.X.snow), f, [1.4, 2.8], true);
  for (const flake of state.flakes) {
    flake.row += flake.speed * dt;
    if (flake.row >= L.ROWS) {
      flake.row = -1;
      flake.col = f.random() * L.COLS;
    }
    const col = flake.col + Math.sin(f.seconds * 1.3 + flake.phase) * 0.8;
    f.glyphs.glyph(flake.speed > 2.1 ? '*' : '.', cellX(f, col), cellY(flake.row), SNOW, 0.4);
  }
  f.glyphs.flush();
  stepStorm(f, state);
  f.ctx.globalAlpha = 1;
}

function stepStorm(f: Frame, state: WeatherState): void {
  const storm = state.storm;
  if (storm.t >= 0) storm.t += f.dt;
  if (storm.t >= FLASH_SECONDS) storm.t = -1;
  if (f.w.X.storm <= 0.3) return;
  storm.next -= f.dt;
  if (storm.next <= 0) {
    storm.t = 0;
    storm.x = f.random() * f.L.COLS;
    storm.next = 8 + f.random() * 7;
  }
  const flash = flashLight(state);
  if (flash > 0) {
    f.ctx.globalAlpha = 0.08 * flash;
    f.ctx.fillStyle = 'rgb(200,210,255)';
    f.ctx.fillRect(0, 0, f.L.FW, f.L.FH);
  }
}
