#!/usr/bin/env bash
# Both forms of our GNOME Shell extension load as their shell loads them, checked with gjs:
# the 45+ form as an ES module whose default export is an extension class (the shell's own
# Extension module stood in for), the 43/44 form as a script with init(). GNOME Shell 43 runs
# the second for real in tests/desktops/.
#   gnome-extension-forms-test.sh EXTENSIONS_DIR MODULES_UUID IMPORTS_UUID
set -euo pipefail
root=$1 modules=$2 imports=$3
if ! command -v gjs >/dev/null; then
  echo "gjs is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sed "s|'resource:///org/gnome/shell/extensions/extension.js'|'./stub.js'|" "$root/$modules/extension.js" \
  > "$work/extension.js"
grep -q "'./stub.js'" "$work/extension.js" || { echo "the 45+ form does not import the shell's Extension"; exit 1; }
echo 'export class Extension { constructor(metadata) { this.metadata = metadata; } }' > "$work/stub.js"
cat > "$work/check.js" <<'JS'
import Extension from './extension.js';
import {Extension as Base} from './stub.js';
if (!(Extension.prototype instanceof Base)) throw new Error('the default export is no Extension');
for (const name of ['enable', 'disable'])
    if (typeof Extension.prototype[name] !== 'function') throw new Error(`no ${name}()`);
JS
gjs -m "$work/check.js"

mkdir "$work/legacy"
cp "$root/$imports/extension.js" "$work/legacy/extension.js"
gjs -c "imports.searchPath.unshift('$work/legacy');
const extension = imports.extension;
const reporter = extension.init();
if (typeof reporter.enable !== 'function' || typeof reporter.disable !== 'function') throw new Error('init() gives no extension');
print('the 43 form loads');"

for uuid in "$modules" "$imports"; do
  gjs -c "const [, text] = imports.gi.GLib.file_get_contents('$root/$uuid/metadata.json');
const metadata = JSON.parse(new TextDecoder().decode(text));
if (metadata.uuid !== '$uuid') throw new Error('metadata names ' + metadata.uuid);
print('$uuid: metadata');"
done
echo "both forms load"
