# Sourced by the install and package tests: a player's home and working folder under $work,
# and as_player PROGRAM ARGS..., which runs the program there with only that home in its
# environment, as nobody when the test runs as root (root may write anywhere, so a root run
# would prove nothing). The program's output goes to the caller.
player_setup() {
  home=$work/home
  mkdir -p "$home" "$work/cwd"
  chmod 755 "$work"
  run=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$home" "$work/cwd"
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
}
as_player() {
  (cd "$work/cwd" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" SDL_AUDIODRIVER=dummy timeout 60 "${run[@]}" "$@")
}
