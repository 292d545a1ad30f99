#!/usr/bin/env bash
# SDL belongs to platform/ (and the build-time tools, the tests and the benchmarks); every other
# source file of the program, main.cpp included, talks only to platform/.
set -euo pipefail
cd "$(dirname "$0")/.."
# The repository's files when this is a git checkout (build folders are ignored), else the tree.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files --cached --others --exclude-standard)
else
  files=$(find . -path ./.git -prune -o -path './build*' -prune -o -type f -print | sed 's|^\./||')
fi
sources=$(grep -E '\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl)$' <<<"$files" | grep -vE '^(platform|tools|tests|bench)/' || true)
[ -n "$sources" ] || { echo "sdl-includes: no source files found"; exit 1; }
hits=$(tr '\n' '\0' <<<"$sources" | xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' /dev/null || true)
if [ -n "$hits" ]; then
  echo "SDL is included outside platform/:"; echo "$hits"; exit 1
fi
echo "sdl-includes: $(wc -l <<<"$sources") files checked, none includes SDL"
