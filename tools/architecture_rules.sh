# Reads the lines of ARCHITECTURE.md that say which folder may use which
# ("- `run` may use: `analysis`, `plot`, ...") into the associative array
# `allowed`: the folder's name to " the folders it may use " (blank-padded,
# so that a test for " name " finds whole names). Sourced by the checks.
declare -A allowed
while IFS= read -r line; do
  folder=$(sed -E 's/^- `([a-z_]+)` may use:.*/\1/' <<< "$line")
  uses=$(sed -E 's/^- `[a-z_]+` may use:(.*)/\1/; s/[`,.]/ /g' <<< "$line")
  allowed[$folder]=" ${uses//nothing/} "
done < <(grep -E '^- `[a-z_]+` may use:' ARCHITECTURE.md)
