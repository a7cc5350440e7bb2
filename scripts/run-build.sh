# The build step of ./run and ./share, sourced by both: they build into the same folder, so a
# folder one of them configured is the other's too.
#   build_for_run BUILD_FOLDER TARGET...
# Configured once per build folder (and again when these settings change): after that the build
# configures again by itself whenever a CMakeLists.txt or a globbed folder changed. The build's
# lines come each as it comes (through a pipe too), when it builds or fails, with a line now and
# then saying how far it has come and how long the rest should take at that pace; a build with
# nothing to do says nothing: the check of the globbed folders that every build starts with is
# shown only when a line of work follows it. What it is doing goes to the terminal step by step
# ("run: ..." or "share: ..."), so a first run that configures and builds for a long while is never silent.
build_for_run() {
  local build=$1
  shift
  local configuration=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKESTROVA_BENCHMARKS=OFF)
  local configured="$build/run-configuration"
  if [ ! -f "$build/.ninja_log" ]; then
    echo "$(basename "$0"): first build of $* in $build: it takes tens of minutes (about an hour on two busy cores);" \
      "later runs rebuild only what changed" >&2
  fi
  if [ ! -f "$build/build.ninja" ] || [ "$(cat "$configured" 2>/dev/null)" != "${configuration[*]}" ]; then
    echo "$(basename "$0"): configuring the build in $build (about a minute)" >&2
    cmake -S . -B "$build" "${configuration[@]}" >/dev/null
    mkdir -p "$build"
    echo "${configuration[*]}" >"$configured"
  fi
  echo "$(basename "$0"): building $* with $(nproc) jobs" >&2
  cmake --build "$build" -j "$(nproc)" --target "$@" 2>&1 | show_build_lines >&2
}

# Minutes and seconds: "3 min 05 s", or "42 s".
run_duration() {
  if [ "$1" -ge 60 ]; then printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); else printf '%d s' "$1"; fi
}

show_build_lines() {
  local line held= started done total step next=0
  started=$(date +%s)
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      'ninja: no work to do.') ;;
      '['*'] Re-checking globbed directories...') held=$line ;;
      *)
        [ -z "$held" ] || printf '%s\n' "$held"
        held=
        printf '%s\n' "$line"
        # "[12/149] Building ...": every tenth of a long build, how far it is and what is left.
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
          done=${BASH_REMATCH[1]}
          total=${BASH_REMATCH[2]}
          step=$(((total + 9) / 10))
          [ "$next" -gt 0 ] || next=$step
          if [ "$total" -ge 20 ] && [ "$done" -ge "$next" ] && [ "$done" -lt "$total" ] && [ "$done" -gt 0 ]; then
            local spent=$(($(date +%s) - started))
            printf '%s: %d of %d build steps done in %s; at this pace about %s more\n' "$(basename "$0")" "$done" "$total" \
              "$(run_duration "$spent")" "$(run_duration $((spent * (total - done) / done)))"
            next=$((done - done % step + step))
          fi
        fi
        ;;
    esac
  done
}
