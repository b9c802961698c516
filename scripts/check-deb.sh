#!/usr/bin/env bash
# Unpacks a Debian package of the client into a throwaway root and checks that it is whole: every
# file is there, the program and its page extension find all their libraries, and the package asks
# for what they need; then lintian checks it as Debian would, failing on any error or warning.
set -euo pipefail
deb=${1:?the .deb to check}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
fail() { echo "check-deb: $*" >&2; exit 1; }
for file in usr/lib/quillmere/quillmere usr/lib/quillmere/web-extensions/quillmere-page.so \
  usr/share/applications/quillmere.desktop usr/share/icons/hicolor/scalable/apps/quillmere.svg \
  usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/quillmere.png \
  usr/share/man/man1/quillmere.1.gz usr/share/doc/quillmere/copyright usr/share/doc/quillmere/changelog.gz; do
  [ -s "$root/$file" ] || fail "missing $file"
done
[ "$(readlink "$root/usr/bin/quillmere")" = ../lib/quillmere/quillmere ] || fail "usr/bin/quillmere is no link to the program"
[ -x "$root/usr/lib/quillmere/quillmere" ] || fail "the program is not executable"
for binary in usr/lib/quillmere/quillmere usr/lib/quillmere/web-extensions/quillmere-page.so; do
  if ldd "$root/$binary" | grep -q 'not found'; then fail "$binary lacks libraries: $(ldd "$root/$binary" | grep 'not found')"; fi
done
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libgtk-3-0 libwebkit2gtk-4.1-0 libsecret-1-0 libsodium23 libcurl4 gstreamer1.0-plugins-good pkexec; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version) $(dpkg-deb -f "$deb" Architecture)" = \
  "quillmere $(cat "$(dirname "$0")/../VERSION") amd64" ] || fail "wrong name, version or architecture"
grep -q '^Exec=quillmere$' "$root/usr/share/applications/quillmere.desktop" || fail "the desktop entry starts something else"
grep -q '^Icon=quillmere$' "$root/usr/share/applications/quillmere.desktop" || fail "the desktop entry names another icon"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$root/usr/share/doc/quillmere/copyright" ||
  fail "the copyright file is not machine-readable"
# The bundled parts have paragraphs of their own.
[ "$(grep -c '^Comment: .* (in the page)$' "$root/usr/share/doc/quillmere/copyright")" -gt 0 ] || fail "the copyright file lists no bundled parts"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >&2 || fail "lintian finds fault with $(basename "$deb")"
echo "check-deb: $(basename "$deb") is whole"
