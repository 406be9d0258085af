#!/bin/sh
# Runs @php-wasm/cli (the PHP version from $PHP, node from $NODE or the path)
# with the arguments given. Each start of the CLI makes two folders in its
# temporary directory and leaves them there; here that directory is a folder
# of this run's own, removed when the run ends, fails or is stopped. Folders
# of runs killed outright (no trap runs then) go once they are a day old.
# Exits 127 when the CLI is not installed.
set -u
root=$(CDPATH= cd -- "$(dirname -- "$0")/../.." && pwd)
cli="$root/tools/node/node_modules/@php-wasm/cli/main.js"
if [ ! -f "$cli" ]; then
    echo "unavailable: $cli" >&2
    exit 127
fi
base=${TMPDIR:-/tmp}
find "$base" -maxdepth 1 -name 'qv-php-wasm-*' -type d -mmin +1440 -exec rm -rf {} + 2>/dev/null
scratch=$(mktemp -d "$base/qv-php-wasm-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
TMPDIR=$scratch "${NODE:-node}" "$cli" "$@"
