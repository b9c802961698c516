// The eight themes of the login screens: the game's "lamplight" night and its seven dreams.

export type ScreenName = 'lamplight' | 'blood' | 'golden' | 'fever' | 'lucent' | 'wild' | 'blackout' | 'hunger';
export type Span = readonly [first: number, last: number];

export interface ScreenTheme {
  /** Column spans of the lanterns. */
  lamps: readonly Span[];
  sway: 'soft' | 'chaos' | 'one';
  /** Sway amplitude in degrees. */
  amp: number;
  /** Sway period in seconds. */
  per: number;
  /** Speed factor of chaotic sway. */
  spd: number;
  /** Period added per lantern, in seconds. */
  perStep: number;
  flame: 'flame' | 'beat';
  glow: string;
  halo: string;
  bg: string;
  /** A column span drawn as a separate fading copy. */
  ghost?: Span;
  /** Amplitude factor of the last lantern. */
  lastAmp?: number;
  /** Rows 0 to 4 are replaced by a built wire (wide only). */
  builtWire?: boolean;
}

const SHARED_NARROW: readonly Span[] = [
  [4, 8],
  [17, 21],
  [30, 34],
];
const SHARED_WIDE: readonly Span[] = [
  [12, 18],
  [30, 36],
  [49, 55],
  [67, 73],
];

const BG = {
  lamplight: '#0d0d14',
  blood: '#0d0a0e',
  fever: '#0d0d12',
  wild: '#0c0a12',
  golden: 'linear-gradient(to bottom, #090914, #151226, #2e1d1c, #5a3613, #6e4515)',
  lucent: 'radial-gradient(circle at top right, #1c2230, #0a0b10)',
  blackout: 'radial-gradient(circle at center, #181a28, #08080c)',
  hunger: 'radial-gradient(circle at center, #100e0c, #4d2e16)',
} as const;

const base = { per: 3, spd: 1, perStep: 0.37, flame: 'flame' as const };

type Layout = Omit<ScreenTheme, 'lamps' | 'ghost' | 'builtWire'>;

const LOOKS: Record<ScreenName, Layout> = {
  lamplight: { ...base, sway: 'soft', amp: 3.5, per: 5.4, glow: 'rgba(255,207,106,.9)', halo: 'rgba(240,190,90,.3)', bg: BG.lamplight },
  blood: {
    ...base,
    sway: 'soft',
    amp: 1.4,
    per: 4.6,
    flame: 'beat',
    glow: 'rgba(255,80,80,.9)',
    halo: 'rgba(220,40,40,.28)',
    bg: BG.blood,
  },
  golden: { ...base, sway: 'soft', amp: 2.4, per: 3.2, glow: 'rgba(255,240,190,.9)', halo: 'rgba(240,200,90,.3)', bg: BG.golden },
  fever: { ...base, sway: 'chaos', amp: 24, spd: 1.6, glow: 'rgba(255,140,200,.9)', halo: 'rgba(170,255,120,.18)', bg: BG.fever },
  lucent: {
    ...base,
    sway: 'soft',
    amp: 0.5,
    per: 5.2,
    perStep: 0.61,
    glow: 'rgba(225,235,250,.9)',
    halo: 'rgba(200,215,235,.22)',
    bg: BG.lucent,
  },
  wild: { ...base, sway: 'chaos', amp: 9, lastAmp: 1.6, glow: 'rgba(255,70,170,.9)', halo: 'rgba(200,90,255,.2)', bg: BG.wild },
  blackout: { ...base, sway: 'one', amp: 1.3, glow: 'rgba(255,235,190,.85)', halo: 'rgba(240,210,150,.18)', bg: BG.blackout },
  hunger: { ...base, sway: 'soft', amp: 1.8, per: 3.6, glow: 'rgba(200,212,130,.8)', halo: 'rgba(185,200,115,.14)', bg: BG.hunger },
};

export const NARROW_THEMES: Readonly<Record<ScreenName, ScreenTheme>> = {
  lamplight: { ...LOOKS.lamplight, lamps: SHARED_NARROW },
  blood: { ...LOOKS.blood, lamps: SHARED_NARROW },
  golden: { ...LOOKS.golden, lamps: SHARED_NARROW },
  fever: {
    ...LOOKS.fever,
    lamps: [
      [3, 7],
      [10, 14],
      [30, 34],
    ],
    ghost: [20, 25],
  },
  lucent: { ...LOOKS.lucent, lamps: SHARED_NARROW },
  wild: {
    ...LOOKS.wild,
    lamps: [
      [4, 8],
      [16, 23],
      [30, 34],
    ],
  },
  blackout: { ...LOOKS.blackout, lamps: SHARED_NARROW },
  hunger: { ...LOOKS.hunger, lamps: SHARED_NARROW },
};

/** The lucent dream's wide lanterns hang on the wire it builds for itself. */
export const LUCENT_WIRE_LAMPS = [8, 20, 32, 44, 56, 68] as const;

export const WIDE_THEMES: Readonly<Partial<Record<ScreenName, ScreenTheme>>> = {
  blood: { ...LOOKS.blood, lamps: SHARED_WIDE },
  golden: { ...LOOKS.golden, lamps: SHARED_WIDE },
  fever: { ...LOOKS.fever, lamps: SHARED_WIDE, ghost: [40, 48] },
  lucent: { ...LOOKS.lucent, lamps: LUCENT_WIRE_LAMPS.map((c) => [c - 1, c + 1] as const), builtWire: true },
  wild: {
    ...LOOKS.wild,
    lamps: [
      [12, 18],
      [30, 36],
      [47, 57],
      [67, 73],
    ],
  },
  blackout: { ...LOOKS.blackout, per: 3.8, lamps: SHARED_WIDE },
  hunger: { ...LOOKS.hunger, lamps: SHARED_WIDE },
};

export const WIDE_TUNING = {
  blood: { batCyc: 30, perch: 4.5, mist: 1.8, mistV: 2.4, beat: 1 },
  golden: { every: [5000, 8000] as const, lamps: 2, coins: 30, sun: 0.9, glit: 2.5 },
  fever: { spd: 1.6, blots: 0.012, blotA: 0.1, ghost: 1 },
  lucent: { moon: 1.9, stars: 0.8, band: 0.6, comet: [14000, 22000] as const },
  wild: { eyes: 6, eyeP: 0.02, eyeS: 1, glitch: 700, stat: 40 },
  blackout: { cyc: 24, swing: 3 },
  hunger: { crumbs: 340, centre: 0.45, drift: 1, fall: 24 },
} as const;

export const SCREEN_TITLES: Readonly<Record<ScreenName, string>> = {
  lamplight: 'Lamplight',
  blood: 'the Blood Dream',
  golden: 'the Golden Dream',
  fever: 'the Fever Dream',
  lucent: 'the Lucent Dream',
  wild: 'the Wild Dream',
  blackout: 'the Blackout',
  hunger: 'the Hunger',
};

export function isScreenName(name: string): name is ScreenName {
  return Object.hasOwn(NARROW_THEMES, name);
}
