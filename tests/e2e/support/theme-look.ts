// What a player sees of a theme, read the same way in chromium and in the desktop app: the root's
// variables, the body, coloured spans and the output's font, and the lines that show them.
import { themeVariables } from '../../../web/core/appearance/variables';
import { THEMES } from '../../../web/core/appearance/themes';
import { defaultAppearance, type ThemeId } from '../../../web/core/settings/settings';

export const THEME_IDS: readonly ThemeId[] = THEMES.map((theme) => theme.id);

const sgr = (code: number, text: string) => `\x1b[${code}m${text}`;
/** Every theme colour once: 30-37 then 90-97, on a line of its own. */
export const SIXTEEN_COLOURS =
  [...Array.from({ length: 8 }, (_, i) => sgr(30 + i, `c${i} `)), ...Array.from({ length: 8 }, (_, i) => sgr(90 + i, `c${i + 8} `))].join(
    '',
  ) + '\x1b[0m\r\n';
/** Plain Cyrillic, then two letters from Cyrillic Extended. */
export const CYRILLIC_LINE = 'Привет, путник. Ѣѣ Ѳѳ\r\n';

export interface Look {
  scheme: string;
  body: string;
  vars: Record<string, string>;
  /** The computed colour of each coloured span, by its class. */
  spans: Record<string, string>;
  font: string;
}

/** A page script (with `return`) that reads the look. */
export const READ_LOOK = `
  const root = getComputedStyle(document.documentElement);
  const names = ['--bg', '--fg', '--accent', '--on-accent', ...Array.from({ length: 16 }, (_, i) => '--ansi-' + i)];
  const vars = Object.fromEntries(names.map((name) => [name, root.getPropertyValue(name).trim()]));
  const spans = {};
  // The palette class comes first; a span may also keep its spaces.
  for (const span of document.querySelectorAll('.tab-view [class^="nf"]')) spans[span.classList[0]] ??= getComputedStyle(span).color;
  const line = [...document.querySelectorAll('.tab-view .line')].find((el) => el.textContent.startsWith('Привет'));
  return { scheme: root.colorScheme, body: getComputedStyle(document.body).backgroundColor, vars, spans, font: line ? getComputedStyle(line).fontFamily : '' };
`;

/** True once the output shows the Cyrillic line and JetBrains Mono's faces for it have loaded. */
export const CYRILLIC_FONT_READY = `
  const line = [...document.querySelectorAll('.tab-view .line')].find((el) => el.textContent.startsWith('Привет'));
  if (!line) return false;
  const loaded = [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'JetBrains Mono' && face.status === 'loaded');
  return document.fonts.check('15px "JetBrains Mono"', line.textContent) && loaded.length >= 3;
`;

function rgb(hex: string): string {
  const [r, g, b] = [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}

/** The look a theme must give with the soft palette and the default font. */
export function expectedLook(theme: ThemeId): Look {
  const variables = themeVariables({ ...defaultAppearance(), theme });
  const names = ['--bg', '--fg', '--accent', '--on-accent', ...Array.from({ length: 16 }, (_, i) => `--ansi-${i}`)];
  return {
    scheme: THEMES.find((t) => t.id === theme)!.dark ? 'dark' : 'light',
    body: rgb(variables['--bg']),
    vars: Object.fromEntries(names.map((name) => [name, variables[name]])),
    spans: Object.fromEntries(Array.from({ length: 16 }, (_, i) => [`nf${i}`, rgb(variables[`--ansi-${i}`])])),
    font: variables['--font-mono'],
  };
}

/** The saved settings that choose a theme and leave the welcome note closed. */
export const themeSettings = (theme: ThemeId) => ({ welcomed: true, appearance: { theme } });
