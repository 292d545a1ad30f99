#!/usr/bin/env bash
# SDL belongs to platform/ (and the build-time tools and tests); the game code talks only to platform/.
set -u
cd "$(dirname "$0")/.."
hits=$(grep -rnE '#include *[<"]SDL' shell audio game frontend story 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "SDL is included outside platform/:"; echo "$hits"; exit 1
fi
echo "sdl-includes: 1 passed, 0 failed"
