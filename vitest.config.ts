import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { svelteTesting } from '@testing-library/svelte/vite';

const version = readFileSync(new URL('./VERSION', import.meta.url), 'utf8').trim();

// Unit tests: the page's core runs in Node without a DOM; component tests opt into happy-dom per file.
export default defineConfig({
  define: { __QM_VERSION__: JSON.stringify(version) },
  // svelteTesting: component tests get Svelte's browser runtime.
  plugins: [svelte(), svelteTesting()],
  test: {
    include: ['web/**/*.test.ts', 'tests/unit/**/*.test.ts', 'tests/fixtures/**/*.test.ts'],
    environment: 'node',
    testTimeout: 20000,
  },
});
