// The page's lint: typescript-eslint and eslint-plugin-svelte, plus the layer rules of web/.
import js from '@eslint/js';
import svelte from 'eslint-plugin-svelte';
import globals from 'globals';
import tseslint from 'typescript-eslint';

const TESTS = ['**/*.test.ts', '**/test-support.ts', '**/*-test-support.ts', '**/test-world.svelte.ts'];

const noMain = { group: ['**/main', '**/main.ts'], message: 'web/main.ts is the composition root: nothing imports it.' };
const noComponents = { group: ['**/components/**'], message: 'web/core is logic without views: it never imports web/components.' };
const noStore = { group: ['**/store/**'], message: 'Only the views and the composition root import the store.' };

export default tseslint.config(
  { ignores: ['build/**', 'node_modules/**', 'web/static/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...svelte.configs.recommended,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
      // Telnet and terminal text is made of control characters.
      'no-control-regex': 'off',
      // The page replaces collections rather than mutating them, and the store's locals are not state.
      'svelte/prefer-svelte-reactivity': 'off',
      // Lists of plain texts may repeat a text, so they have no key.
      'svelte/require-each-key': 'off',
      // {" "} keeps a space that the markup's own whitespace would lose at a block's edge.
      'svelte/no-useless-mustaches': 'off',
    },
  },
  {
    files: ['**/*.svelte', '**/*.svelte.ts'],
    languageOptions: { parserOptions: { parser: tseslint.parser, extraFileExtensions: ['.svelte'] } },
  },
  {
    files: ['web/**/*.ts', 'web/**/*.svelte'],
    rules: { 'no-restricted-imports': ['error', { patterns: [noMain] }] },
  },
  {
    files: ['web/core/**/*.ts'],
    rules: { 'no-restricted-imports': ['error', { patterns: [noMain, noComponents, noStore] }] },
  },
  {
    files: ['web/core/store/**/*.ts', ...TESTS],
    rules: { 'no-restricted-imports': ['error', { patterns: [noMain, noComponents] }] },
  },
);
