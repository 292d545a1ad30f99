#!/usr/bin/env bash
# One browser test: puppeteer-core installed once into the build folder (npm ci from the
# committed lock, no browser downloaded), then the case against the page in WEB_DIR.
#   run.sh NODE_MODULES_PARENT WEB_DIR SCRIPT [ARGS...]
# Without a page (make web not run) the test is skipped (status 77).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 web=$2 script=$3
shift 3
if [ ! -f "$web/orvanto.js" ] || [ ! -f "$web/index.html" ]; then
  echo "no page in $web: run make web first (make check does); skipped"
  exit 77
fi
command -v node >/dev/null || { echo "node is missing: scripts/setup.sh installs it"; exit 1; }
# npm ci only when the lock changed or nothing is installed; two tests starting at once share one install.
mkdir -p "$prefix"
exec 9>"$prefix/.install-lock"
flock 9
if ! cmp -s "$here/package-lock.json" "$prefix/package-lock.json" || [ ! -d "$prefix/node_modules/puppeteer-core" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$prefix/"
  (cd "$prefix" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error) >&2
fi
flock -u 9
export ORVANTO_WEB_NODE_MODULES=$prefix/node_modules
exec node "$here/$script" "$web" "$@"
