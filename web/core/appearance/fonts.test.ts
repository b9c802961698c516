import { describe, expect, it } from 'vitest';
import { FONT_CANDIDATES, fontStack, isShippedFont, probeFonts } from './fonts';

const FALLBACKS = '"Cascadia Mono", Consolas, "SF Mono", Menlo, "Noto Sans Mono", monospace';

describe('fontStack', () => {
  it.each([
    { font: 'JetBrains Mono', stack: `"JetBrains Mono", ${FALLBACKS}` },
    { font: 'Cascadia Code', stack: `"Cascadia Code", "JetBrains Mono", ${FALLBACKS}` },
    // Still unquoted among the fallbacks, where it was already.
    { font: 'Consolas', stack: `"Consolas", "JetBrains Mono", ${FALLBACKS}` },
    { font: '  Fira Code ', stack: `"Fira Code", "JetBrains Mono", ${FALLBACKS}` },
    // Names that could break out of the list give the default list.
    { font: 'Evil"; color: red', stack: `"JetBrains Mono", ${FALLBACKS}` },
    { font: '', stack: `"JetBrains Mono", ${FALLBACKS}` },
    { font: 'x'.repeat(65), stack: `"JetBrains Mono", ${FALLBACKS}` },
  ])('for "$font"', ({ font, stack }) => {
    expect(fontStack(font)).toBe(stack);
  });
});

describe('isShippedFont', () => {
  it.each([
    ['JetBrains Mono', true],
    ['Cascadia Code', true],
    ['Cascadia Mono', false],
    ['jetbrains mono', false],
  ] as const)('%s is %s', (name, shipped) => {
    expect(isShippedFont(name)).toBe(shipped);
  });
});

describe('probeFonts', () => {
  /** A canvas where each installed font draws the probe text at its own width in place of the generic. */
  function measurer(installed: Record<string, Partial<Record<string, number>>>) {
    const generic: Record<string, number> = { monospace: 600, serif: 700, 'sans-serif': 650 };
    return (family: string) => {
      const [first, fallback] = family.split(', ');
      if (fallback === undefined) return generic[first];
      return installed[first.slice(1, -1)]?.[fallback] ?? generic[fallback];
    };
  }

  it('finds a font whose width differs from one generic family only', () => {
    // Hack is as wide as monospace, but not as serif.
    const measure = measurer({ Hack: { monospace: 600, serif: 600, 'sans-serif': 600 }, Menlo: { monospace: 610 } });
    expect(probeFonts(measure)).toEqual(['Menlo', 'Hack']);
  });

  it('finds nothing when every list measures as its generic family', () => {
    expect(probeFonts(measurer({}))).toEqual([]);
  });

  it('keeps the candidates in their order', () => {
    const everything = Object.fromEntries(FONT_CANDIDATES.map((name) => [name, { serif: 1 }]));
    expect(probeFonts(measurer(everything))).toEqual(FONT_CANDIDATES);
  });
});
