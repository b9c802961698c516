// Bundles a module made of the page's own sources into one classic script, for a test to run
// inside the app's real page through WebDriver.
import { build, type Rolldown } from 'vite';

/** The script, and the style sheets its modules import, joined. */
export async function pageBundle(entry: string): Promise<{ code: string; css: string }> {
  const result = await build({
    configFile: false,
    logLevel: 'silent',
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry, formats: ['iife'], name: 'qmPageScript' },
    },
  });
  const output = ((Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[])[0].output;
  const css = output.filter((file) => file.fileName.endsWith('.css')).map((file) => String((file as Rolldown.OutputAsset).source));
  return { code: output[0].code, css: css.join('\n') };
}

export async function pageScript(entry: string): Promise<string> {
  return (await pageBundle(entry)).code;
}
