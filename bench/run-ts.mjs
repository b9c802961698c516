// Runs a TypeScript benchmark file through Vite's module runner and calls its main().
import { resolve } from 'node:path';
import { runnerImport } from 'vite';

const { module } = await runnerImport(resolve(process.argv[2]), { configFile: false, logLevel: 'silent' });
await module.main();
