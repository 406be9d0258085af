#!/usr/bin/env bash
# Regenerates the "wordpress" and "composer" books under data/manual/ from
# Debian's packages (by hand; CI never runs this). Run it after
# tools/manual/generate.sh, which writes both books empty.
#
# Needs Debian's `wordpress` and `composer` packages and a built php-stubgen
# (path in PHP_STUBGEN, default build/bin/php-stubgen).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
stubgen="${PHP_STUBGEN:-$root/build/bin/php-stubgen}"
out="$root/data/manual"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# WordPress proper: the site's plugins and themes and its configuration are no API.
"$stubgen" --exclude wp-content --exclude wp-config.php --exclude wp-config-sample.php \
    /usr/share/wordpress "$out/wordpress.json.gz" | tee "$work/wordpress.txt"
# Composer's own sources only; /usr/share/php/Composer also holds the libraries it depends on.
dpkg -L composer | grep '\.php$' > "$work/composer-files.txt"
"$stubgen" --list "$work/composer-files.txt" /usr/share/php "$out/composer.json.gz" | tee "$work/composer.txt"

python3 - "$out/PROVENANCE.md" "$work" \
    "$(dpkg-query -W -f='${Version}' wordpress)" "$(dpkg-query -W -f='${Version}' composer)" <<'PY'
import re, sys
path, work, wp_version, composer_version = sys.argv[1:5]

def figures(name):
    line = open(f"{work}/{name}.txt").read().split()
    return dict(item.split("=") for item in line)

wp, co = figures("wordpress"), figures("composer")
text = open(path, encoding="utf-8").read()
for name, f in (("wordpress", wp), ("composer", co)):
    row = f"| {name} | {f['bytes']} | {f['gzip']} | {f['functions']} | {f['types']} | {f['constants']} |"
    text = re.sub(rf"^\| {name} \|.*$", row, text, flags=re.M)
rows = re.findall(r"^\| [a-z0-9_-]+ \| \d+ \| (\d+) \|", text, flags=re.M)
text = re.sub(r"^Total compressed: \d+ bytes in (\d+) books\.$",
              f"Total compressed: {sum(map(int, rows))} bytes in {len(rows)} books.", text, flags=re.M)
section = f"""## Package books

`wordpress` and `composer` are not reflected: `tools/stubgen/generate-books.sh` (run after
`tools/manual/generate.sh`, which writes them empty) indexes PHP sources with `php-stubgen`, the
package indexer of the project model, and keeps only declaration facts (names, parameters, type
hints and documented types, defaults, modifiers, constant values); doc-comment texts, file
positions and deprecations (package versions, not PHP versions) are left out. Class aliases are
not recorded.

- `wordpress`: Debian's `wordpress` {wp_version}, `/usr/share/wordpress` without `wp-content`
  and the configuration files: {wp['files']} files, {wp['functions']} functions, {wp['types']} types,
  {wp['constants']} constants.
- `composer`: the PHP files of Debian's `composer` {composer_version} (`dpkg -L composer`):
  {co['files']} files, {co['functions']} functions, {co['types']} types, {co['constants']} constants.
"""
text = re.sub(r"\n## Package books\n.*?(?=\n## |\Z)", "\n", text, flags=re.S).rstrip("\n") + "\n\n" + section
open(path, "w", encoding="utf-8").write(text)
PY
