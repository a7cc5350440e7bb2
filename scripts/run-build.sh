# The build step of ./run and ./share, sourced by both: they build into the same folder, so a
# folder one of them configured is the other's too.
#   build_for_run BUILD_FOLDER TARGET...
# Configured once per build folder (and again when these settings change): after that the build
# configures again by itself whenever a CMakeLists.txt or a globbed folder changed. The build's
# lines come each as it comes (through a pipe too), when it builds or fails; a build with nothing
# to do says nothing: the check of the globbed folders that every build starts with is shown only
# when a line of work follows it.
build_for_run() {
  local build=$1
  shift
  local configuration=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DKESTROVA_BENCHMARKS=OFF)
  local configured="$build/run-configuration"
  if [ ! -f "$build/build.ninja" ] || [ "$(cat "$configured" 2>/dev/null)" != "${configuration[*]}" ]; then
    cmake -S . -B "$build" "${configuration[@]}" >/dev/null
    mkdir -p "$build"
    echo "${configuration[*]}" >"$configured"
  fi
  cmake --build "$build" -j "$(nproc)" --target "$@" 2>&1 | show_build_lines >&2
}

show_build_lines() {
  local line held=
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      'ninja: no work to do.') ;;
      '['*'] Re-checking globbed directories...') held=$line ;;
      *)
        [ -z "$held" ] || printf '%s\n' "$held"
        held=
        printf '%s\n' "$line"
        ;;
    esac
  done
}
