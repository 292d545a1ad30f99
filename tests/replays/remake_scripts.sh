#!/usr/bin/env bash
# Flies every route in golden/ again and rewrites its script. Only for new or changed routes:
# a script is the input a player gave, and stays as it is when the game changes.
# usage: remake_scripts.sh TOOL GAME_DIR [NAME...]
set -euo pipefail
tool=$1 game=$2; shift 2
cd "$(dirname "$0")/golden"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=($(ls *.route | sed 's/\.route$//'))
for n in "${names[@]}"; do
  { sed -n '/^#/p' "$n.route"; echo "# Made from $n.route by: orvanto_replay_script pilot $n.route GAME_FOLDER"; "$tool" pilot "$n.route" "$game"; } >"$n.script"
done
rm -f "$game/tempfile.tmp"
