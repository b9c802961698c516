// The faces of the client's own fonts among the page's assets. JetBrains Mono's two cyrillic-ext
// faces are a kilobyte each, so they travel inside the script as data addresses.
import jetbrainsMonoLatin400 from '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-400-normal.woff2?url&no-inline';
import jetbrainsMonoLatin700 from '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-700-normal.woff2?url&no-inline';
import jetbrainsMonoLatinExt400 from '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-ext-400-normal.woff2?url&no-inline';
import jetbrainsMonoLatinExt700 from '@fontsource/jetbrains-mono/files/jetbrains-mono-latin-ext-700-normal.woff2?url&no-inline';
import jetbrainsMonoCyrillic400 from '@fontsource/jetbrains-mono/files/jetbrains-mono-cyrillic-400-normal.woff2?url&no-inline';
import jetbrainsMonoCyrillic700 from '@fontsource/jetbrains-mono/files/jetbrains-mono-cyrillic-700-normal.woff2?url&no-inline';
import jetbrainsMonoCyrillicExt400 from '@fontsource/jetbrains-mono/files/jetbrains-mono-cyrillic-ext-400-normal.woff2?inline';
import jetbrainsMonoCyrillicExt700 from '@fontsource/jetbrains-mono/files/jetbrains-mono-cyrillic-ext-700-normal.woff2?inline';
import jetbrainsMonoGreek400 from '@fontsource/jetbrains-mono/files/jetbrains-mono-greek-400-normal.woff2?url&no-inline';
import jetbrainsMonoGreek700 from '@fontsource/jetbrains-mono/files/jetbrains-mono-greek-700-normal.woff2?url&no-inline';
import cascadiaCodeLatin400 from '@fontsource/cascadia-code/files/cascadia-code-latin-400-normal.woff2?url&no-inline';
import cascadiaCodeLatin700 from '@fontsource/cascadia-code/files/cascadia-code-latin-700-normal.woff2?url&no-inline';
import cascadiaCodeLatinExt400 from '@fontsource/cascadia-code/files/cascadia-code-latin-ext-400-normal.woff2?url&no-inline';
import cascadiaCodeLatinExt700 from '@fontsource/cascadia-code/files/cascadia-code-latin-ext-700-normal.woff2?url&no-inline';
import cascadiaCodeCyrillic400 from '@fontsource/cascadia-code/files/cascadia-code-cyrillic-400-normal.woff2?url&no-inline';
import cascadiaCodeCyrillic700 from '@fontsource/cascadia-code/files/cascadia-code-cyrillic-700-normal.woff2?url&no-inline';
import cascadiaCodeCyrillicExt400 from '@fontsource/cascadia-code/files/cascadia-code-cyrillic-ext-400-normal.woff2?url&no-inline';
import cascadiaCodeCyrillicExt700 from '@fontsource/cascadia-code/files/cascadia-code-cyrillic-ext-700-normal.woff2?url&no-inline';
import cascadiaCodeGreek400 from '@fontsource/cascadia-code/files/cascadia-code-greek-400-normal.woff2?url&no-inline';
import cascadiaCodeGreek700 from '@fontsource/cascadia-code/files/cascadia-code-greek-700-normal.woff2?url&no-inline';
import cascadiaCodeSymbols2400 from '@fontsource/cascadia-code/files/cascadia-code-symbols2-400-normal.woff2?url&no-inline';
import cascadiaCodeSymbols2700 from '@fontsource/cascadia-code/files/cascadia-code-symbols2-700-normal.woff2?url&no-inline';
import type { FontFile, ShippedFont } from '../../core/appearance/fonts';

export const FONT_FILES: Readonly<Record<ShippedFont, readonly FontFile[]>> = {
  'JetBrains Mono': [
    { subset: 'latin', weight: '400', url: jetbrainsMonoLatin400 },
    { subset: 'latin', weight: '700', url: jetbrainsMonoLatin700 },
    { subset: 'latin-ext', weight: '400', url: jetbrainsMonoLatinExt400 },
    { subset: 'latin-ext', weight: '700', url: jetbrainsMonoLatinExt700 },
    { subset: 'cyrillic', weight: '400', url: jetbrainsMonoCyrillic400 },
    { subset: 'cyrillic', weight: '700', url: jetbrainsMonoCyrillic700 },
    { subset: 'cyrillic-ext', weight: '400', url: jetbrainsMonoCyrillicExt400 },
    { subset: 'cyrillic-ext', weight: '700', url: jetbrainsMonoCyrillicExt700 },
    { subset: 'greek', weight: '400', url: jetbrainsMonoGreek400 },
    { subset: 'greek', weight: '700', url: jetbrainsMonoGreek700 },
  ],
  'Cascadia Code': [
    { subset: 'latin', weight: '400', url: cascadiaCodeLatin400 },
    { subset: 'latin', weight: '700', url: cascadiaCodeLatin700 },
    { subset: 'latin-ext', weight: '400', url: cascadiaCodeLatinExt400 },
    { subset: 'latin-ext', weight: '700', url: cascadiaCodeLatinExt700 },
    { subset: 'cyrillic', weight: '400', url: cascadiaCodeCyrillic400 },
    { subset: 'cyrillic', weight: '700', url: cascadiaCodeCyrillic700 },
    { subset: 'cyrillic-ext', weight: '400', url: cascadiaCodeCyrillicExt400 },
    { subset: 'cyrillic-ext', weight: '700', url: cascadiaCodeCyrillicExt700 },
    { subset: 'greek', weight: '400', url: cascadiaCodeGreek400 },
    { subset: 'greek', weight: '700', url: cascadiaCodeGreek700 },
    { subset: 'symbols2', weight: '400', url: cascadiaCodeSymbols2400 },
    { subset: 'symbols2', weight: '700', url: cascadiaCodeSymbols2700 },
  ],
};
