import { defineConfig } from 'vitest/config';

// End-to-end tests drive real programs (chromium, the desktop app); one file at a time keeps them apart.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.e2e.ts'],
    environment: 'node',
    testTimeout: 120000,
    hookTimeout: 120000,
    fileParallelism: false,
  },
});
