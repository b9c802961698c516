// Bundles a module made of the page's own sources into one classic script, for a test to run
// inside the app's real page through WebDriver.
import { build, type Rolldown } from 'vite';

/**
 * Where the bundled code asks for an emitted script (a worker's), it gets a blob URL of that
 * script carried in the bundle itself; other assets keep the page's own paths.
 */
const assetUrl = (filename: string): { runtime: string } => ({ runtime: `globalThis.__qmAsset(${JSON.stringify(filename)})` });

/** The script, and the style sheets its modules import, joined. */
async function pageBundle(entry: string): Promise<{ code: string; css: string }> {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    // A classic script has no module URL of its own: the page's stands in for it.
    define: { 'import.meta.url': 'location.href' },
    experimental: { renderBuiltUrl: (filename, { hostType }) => (hostType === 'js' ? assetUrl(filename) : undefined) },
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry, formats: ['iife'], name: 'qmPageScript' },
    },
  });
  const output = ((Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[])[0].output;
  const css = output.filter((file) => file.fileName.endsWith('.css')).map((file) => String((file as Rolldown.OutputAsset).source));
  const scripts = Object.fromEntries(
    output
      .slice(1)
      .filter((file) => file.fileName.endsWith('.js'))
      .map((file) => [file.fileName, file.type === 'chunk' ? file.code : String(file.source)]),
  );
  const lookup = `globalThis.__qmAsset = (name) => {
    const scripts = ${JSON.stringify(scripts)};
    return name in scripts ? URL.createObjectURL(new Blob([scripts[name]], { type: 'text/javascript' })) : '/' + name;
  };`;
  return { code: `${lookup}\n${output[0].code}`, css: css.join('\n') };
}

export async function pageScript(entry: string): Promise<string> {
  return (await pageBundle(entry)).code;
}

/** The script, first putting the style sheets its modules import into the page. */
export async function styledPageScript(entry: string): Promise<string> {
  const { code, css } = await pageBundle(entry);
  return `{ const style = document.createElement('style'); style.textContent = ${JSON.stringify(css)}; document.head.append(style); }\n${code}`;
}
