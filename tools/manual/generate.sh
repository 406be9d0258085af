#!/usr/bin/env bash
# Regenerates the manual books under data/manual/ (by hand; CI never runs this).
#
# Needs Debian's php8.2-cli with the php8.2-* extension packages installed and
# enabled (a scan folder of their .ini files may be given in PHP_INI_SCAN_DIR),
# and the PHP builds of @php-wasm/cli under tools/node (which must not see that
# scan folder).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The WebAssembly builds see the current folder, so the script and its output live there.
cp "$here/reflect.php" "$work/"
cd "$work"
php reflect.php debian-8.2.json
for v in 7.4 8.0 8.1 8.2 8.3 8.4 8.5; do
    env -u PHP_INI_SCAN_DIR PHP=$v "$root/tools/oracles/php_wasm.sh" reflect.php "wasm-$v.json"
done
python3 "$here/merge.py" "$root/data/manual" debian-8.2.json wasm-*.json

# What the builds were made of: the Debian packages and the WebAssembly CLI, with versions.
{
    echo
    echo "## Packages"
    echo
    echo "- @php-wasm/cli $(node -p "require('$root/tools/node/node_modules/@php-wasm/cli/package.json').version")"
    dpkg-query -W -f='${db:Status-Abbrev}|${Package} ${Version}\n' 'php8.2-*' 2>/dev/null |
        sed -n 's/^ii *|/- /p' | sort
    echo
    echo "Debian 12 packages php8.2-* not used: those that conflict with another (php8.2-yac with"
    echo "php8.2-apcu, php8.2-gmagick with php8.2-imagick) and the server programs (cgi, fpm, phpdbg, dev)."
} >> "$root/data/manual/PROVENANCE.md"
