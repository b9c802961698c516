#!/usr/bin/env bash
# Runs a command with a private D-Bus session, an unlocked test keyring and a
# fresh home folder, so tests never touch the user's own documents or secrets.
set -euo pipefail
if [ -z "${QM_IN_SESSION:-}" ]; then
  export QM_IN_SESSION=1
  export QM_REAL_HOME="${HOME:-/root}"
  exec dbus-run-session -- "$0" "$@"
fi
base=$(mktemp -d /tmp/qm-session-XXXXXX)
export HOME="$base/home" XDG_CONFIG_HOME="$base/home/.config" XDG_DATA_HOME="$base/home/.local/share"
export XDG_RUNTIME_DIR="$base/run" NO_AT_BRIDGE=1
export npm_config_cache="$QM_REAL_HOME/.npm"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
eval "$(printf 'test-keyring-password' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
"$@"
