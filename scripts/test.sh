#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh --test

echo "== host format check"
find src tools -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror

echo "== page type check"
node_modules/.bin/svelte-check --tsconfig ./tsconfig.json --threshold error --output human | tail -3
# The page's logic on its own, without the DOM library.
node_modules/.bin/tsc -p web/core/tsconfig.json

echo "== page lint"
node_modules/.bin/eslint --max-warnings 0 web tests bench scripts ./*.config.ts eslint.config.js
node scripts/check-import-cycles.mjs web/core
node_modules/.bin/prettier --check --log-level warn "web/**/*.{ts,svelte}" "tests/**/*.ts" "bench/**/*.ts" "scripts/*.mjs" "scripts/**/*.ts" "./*.config.ts" eslint.config.js

echo "== host build (test build)"
cmake -S . -B build/test -G Ninja -DQM_TEST_BUILD=ON >/dev/null
cmake --build build/test

echo "== Debian package (release build)"
deb=$(bash scripts/package-deb.sh)
bash scripts/check-deb.sh "$deb"

echo "== web client build"
QM_PAGE_OUT="$root/build/web-page" node_modules/.bin/vite build --logLevel warn

status=0
echo "== host tests"
bash scripts/with-session.sh ctest --test-dir "$root/build/test" --output-on-failure -j 4 || status=1

echo "== page tests"
node_modules/.bin/vitest run || status=1

echo "== end-to-end tests"
xvfb-run -a -s "-screen 0 1280x800x24" bash scripts/with-session.sh \
  bash -c "cd '$root' && node_modules/.bin/vitest run --config vitest.e2e.config.ts" || status=1

exit $status
