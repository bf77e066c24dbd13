#!/usr/bin/env bash
# Checks every include of one folder's files from another folder against
# the lines of ARCHITECTURE.md that say which folder may use which
# ("- `run` may use: `analysis`, `plot`, ..."). Prints each include that
# no line allows and fails; prints the arrows it found otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/architecture_rules.sh

status=0
for dir in src/* web fuzz tests bench; do
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+set}" ]; then
    echo "check_includes: ARCHITECTURE.md says nothing of the folder $dir"
    status=1
    continue
  fi
  while IFS=: read -r file used; do
    [ "$used" = "$folder" ] && continue
    [ -d "src/$used" ] || continue
    if [[ "${allowed[$folder]}" != *" $used "* ]]; then
      echo "check_includes: $file includes $used/, which $folder may not use"
      status=1
    fi
  done < <(grep -oE '#include "[a-z_]+/' "$dir"/*.cc "$dir"/*.h 2>/dev/null |
           sed -E 's/#include "([a-z_]+)\//\1/' | sort -u)
done
[ $status -eq 0 ] && echo "check_includes: every include across folders is one ARCHITECTURE.md allows"
exit $status
