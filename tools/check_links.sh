#!/usr/bin/env bash
# Checks at the level of the linker what tools/check_includes.sh checks of
# the includes: every symbol that a folder's object files use from another
# folder of src/ must come from a folder its line of ARCHITECTURE.md allows
# ("- `report` may use: `base`, ..."). Reads the object files of a build
# tree (default: build). Prints each use that no line allows and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

source tools/architecture_rules.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=()
for dir in src/*; do
  folder=$(basename "$dir")
  objects=$(find "$build/CMakeFiles" -path "*/src/$folder/*.o" 2> /dev/null || true)
  [ -z "$objects" ] && continue
  folders+=("$folder")
  # Strong definitions only: a template's or an inline function's weak
  # copies are in every folder that uses them.
  nm --defined-only $objects 2> /dev/null | awk '$2 ~ /^[TDBR]$/ {print $3}' | sort -u > "$work/$folder.defined"
  nm -u $objects 2> /dev/null | awk '{print $NF}' | sort -u > "$work/$folder.used"
done
if [ ${#folders[@]} -eq 0 ]; then
  echo "check_links: no object files under $build (build it first)"
  exit 1
fi
status=0
for folder in "${folders[@]}"; do
  for other in "${folders[@]}"; do
    [ "$other" = "$folder" ] && continue
    [[ "${allowed[$folder]:-}" == *" $other "* ]] && continue
    hits=$(comm -12 "$work/$folder.used" "$work/$other.defined" | head -3)
    if [ -n "$hits" ]; then
      echo "check_links: $folder uses $other, which its line does not allow:"
      c++filt <<< "$hits" | sed 's/^/  /'
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "check_links: every symbol used across folders comes from one ARCHITECTURE.md allows"
exit $status
