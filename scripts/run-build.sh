# The build step of ./run and ./share, sourced by both (and by ./test, ./bench and
# scripts/measure-build for the number of jobs): ./run and ./share build into the same folder, so a
# folder one of them configured is the other's too.
#   build_for_run BUILD_FOLDER TARGET...
# Configured once per build folder (and again when these settings change): after that the build
# configures again by itself whenever a CMakeLists.txt or a globbed folder changed. The build's
# lines come each as it comes (through a pipe too), when it builds or fails, with a line now and
# then saying how far it has come and how long the rest should take at the pace of what was
# compiled, each step weighed by what it compiles; a build with nothing to do says nothing: the
# line of the jobs it builds with, and the check of the globbed folders that every build starts
# with, are shown only when a line of work follows them. What it is doing goes to the
# terminal step by step ("run: ..." or "share: ..."), so a first run that configures and builds
# for a long while is never silent.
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
    echo "$(basename "$0"): configuring the build in $build: cmake finds the compiler and the packages and writes" \
      "the build's rules" >&2
    cmake -S . -B "$build" "${configuration[@]}" >/dev/null
    mkdir -p "$build"
    echo "${configuration[*]}" >"$configured"
  fi
  choose_build_jobs
  # What the compiler cache served in this build, one entry per compile, for the estimate.
  # The compiler runs in the build folder: the log's name is whole.
  local served="$build/compiler-cache-served.log"
  [[ $served = /* ]] || served=$PWD/$served
  : >"$served"
  # What each step costs, for the estimate: listed from the targets' commands once an estimate is due.
  local costs="$build/build-step-costs"
  rm -f "$costs"
  build_costs_command=(cmake --build "$build" --target "$@" -- -t commands)
  # ninja prints each step as it ends, and with this status also the seconds since it started.
  # The jobs line is said only when a line of work follows: a build with nothing to do says nothing.
  NINJA_STATUS='[%f/%t %e] ' CCACHE_STATSLOG="$served" cmake --build "$build" -j "$build_jobs" --target "$@" 2>&1 |
    show_build_lines "$build_jobs" "$served" "$costs" \
      "$(basename "$0"): building $* with $build_jobs_named: $build_jobs_reason" >&2
}

# What the steps of a build cost, from the commands that build its targets from nothing on
# standard input (ninja -t commands), one "COST OUTPUT SOURCE" line each:
#   build_step_costs
# A compile costs the size in bytes of what it compiles (a unity batch, all the sources it
# includes: a batch of large sources takes minutes where a small file takes seconds), and a quarter
# of the size of the tree's own headers those sources include, each once, however deep: the app's
# batches bring in the heavy headers of every layer below them, which the small files of those
# layers compiled early do not, and counted by their sources alone they promised a third of what
# they take. A header is parsed, but most of what it declares is not compiled in that step: timed
# builds of this tree fit a quarter best (counted whole, the small files with many headers weigh
# far more than they take). A link of a
# program costs as a compile of 10 kB does, an archive of a library 1 kB. SOURCE is "-" for a step
# that compiles nothing; other commands (a copied file) are not listed. Run from the source folder,
# which a batch's includes and the tree's own include lines are relative to (or to the including
# file's folder).
# The tree's own headers ("...") each of the files names, read once per file into build_step_costs'
# includes_of (each path as the include line names it from the source folder, or from the including
# file's folder).
read_tree_includes() {
  local file fresh=() line name
  for file; do
    [ -z "${read_of[$file]:-}" ] || continue
    read_of[$file]=1
    [ -f "$file" ] && fresh+=("$file")
  done
  [ "${#fresh[@]}" -gt 0 ] || return 0
  while IFS= read -r line; do
    file=${line%%:*}
    [[ ${line#*:} =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    name=${BASH_REMATCH[1]}
    if [ -f "$name" ]; then
      includes_of[$file]+=" $name"
    elif [ -f "${file%/*}/$name" ]; then
      includes_of[$file]+=" ${file%/*}/$name"
    fi
  done < <(grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- "${fresh[@]}" 2>/dev/null || true)
}

build_step_costs() {
  local line i size path included header
  local -a costs=() outputs=() sources=() files=()
  local -A batch_of=() size_of=() includes_of=() read_of=() closure_of=()
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line =~ \ -o\ ([^ ]+)\ -c\ ([^ ]+)$ ]]; then
      outputs+=("${BASH_REMATCH[1]}")
      sources+=("${BASH_REMATCH[2]}")
      costs+=(compile)
      path=${BASH_REMATCH[2]}
      if [[ $path == */unity/* ]] && [ -f "$path" ]; then
        # A batch: the sources it includes (read here, without a process per batch).
        while IFS= read -r included; do
          if [[ $included =~ ^#include\ \"(.+\.c[cpx]*)\"$ ]]; then
            batch_of[$path]+="${BASH_REMATCH[1]}"$'\n'
            files+=("${BASH_REMATCH[1]}")
          fi
        done <"$path"
      fi
      files+=("$path")
    elif [[ $line =~ (^|[\ /])ar\ [a-z]+\ ([^ ]+) ]]; then
      outputs+=("${BASH_REMATCH[2]}") sources+=(-) costs+=(1000)
    elif [[ $line =~ \ -o\ ([^ ]+) ]]; then
      outputs+=("${BASH_REMATCH[1]}") sources+=(-) costs+=(10000)
    fi
  done
  # What each compile includes of the tree's headers, however deep.
  local -A seen=()
  local -a frontier=() next=()
  for i in "${!outputs[@]}"; do
    [ "${costs[$i]}" = compile ] || continue
    path=${sources[$i]}
    seen=()
    frontier=()
    if [ -n "${batch_of[$path]:-}" ]; then
      for included in ${batch_of[$path]}; do frontier+=("$included"); done
    else
      frontier=("$path")
    fi
    for included in "${frontier[@]}"; do seen[$included]=1; done
    while [ "${#frontier[@]}" -gt 0 ]; do
      read_tree_includes "${frontier[@]}"
      next=()
      for included in "${frontier[@]}"; do
        for header in ${includes_of[$included]:-}; do
          [ -z "${seen[$header]:-}" ] || continue
          seen[$header]=1
          next+=("$header")
          files+=("$header")
        done
      done
      frontier=("${next[@]}")
    done
    # The headers alone: the sources are counted whole below.
    if [ -n "${batch_of[$path]:-}" ]; then
      for included in ${batch_of[$path]}; do unset "seen[$included]"; done
    else
      unset "seen[$path]"
    fi
    closure_of[$i]="${!seen[*]}"
  done
  # Every size in one call; a file that is not there is left out of wc's list.
  if [ "${#files[@]}" -gt 0 ]; then
    while read -r size path; do
      [ "$path" = total ] || size_of[$path]=$size
    done < <(wc -c -- "${files[@]}" 2>/dev/null || true)
  fi
  for i in "${!outputs[@]}"; do
    if [ "${costs[$i]}" = compile ]; then
      path=${sources[$i]}
      size=0
      if [ -n "${batch_of[$path]:-}" ]; then
        for included in ${batch_of[$path]}; do size=$((size + ${size_of[$included]:-0})); done
      fi
      [ "$size" -gt 0 ] || size=${size_of[$path]:-0}
      [ "$size" -gt 0 ] || size=1000
      header=0
      for included in ${closure_of[$i]}; do header=$((header + ${size_of[$included]:-0})); done
      size=$((size + header / 4))
      costs[$i]=$size
    fi
    printf '%s %s %s\n' "${costs[$i]}" "${outputs[$i]}" "${sources[$i]}"
  done
}

# The last three parts of a path: how the compiler cache's log and the cost table name the same
# source, whichever folder each wrote it from. Sets source_key_of (no subshell: it runs for every
# compile of a long build).
source_key() {
  local path=$1 part i
  source_key_of=
  for i in 1 2 3; do
    part=${path##*/}
    source_key_of=$part${source_key_of:+/$source_key_of}
    [ "$part" != "$path" ] || break
    path=${path%/*}
  done
}

# How many compiles a build runs at once: one per usable core, but no more than the memory free
# holds at about 2 GB a compile (the largest unity batches of the app take 1.4 to 2 GB each, and a
# machine without swap stops when it runs out), and at least one. KESTROVA_JOBS, when set, decides
# instead (CI, or a person who knows the machine).
#   choose_build_jobs [CORES [FREE_KB]]   (by default this machine's: nproc, MemAvailable)
# Sets build_jobs, build_jobs_named ("7 jobs", "1 job") and build_jobs_reason to say why ("15 cores,
# 14.2 GB of memory free at about 2 GB a compile"); fails, saying so, on a KESTROVA_JOBS that is not
# a whole number above zero.
choose_build_jobs() {
  if [ -n "${KESTROVA_JOBS:-}" ]; then
    if ! [[ $KESTROVA_JOBS =~ ^[0-9]+$ ]] || [ $((10#$KESTROVA_JOBS)) -lt 1 ]; then
      echo "$(basename "$0"): KESTROVA_JOBS must be a whole number of jobs, 1 or more (it is \"$KESTROVA_JOBS\")" >&2
      return 1
    fi
    build_jobs=$((10#$KESTROVA_JOBS))
    build_jobs_reason="set by KESTROVA_JOBS"
  else
    choose_build_jobs_by_machine "$@"
  fi
  build_jobs_named="$build_jobs jobs"
  [ "$build_jobs" -ne 1 ] || build_jobs_named="1 job"
}

choose_build_jobs_by_machine() {
  local cores=${1:-$(nproc)} free_kb=${2:-} line
  if [ -z "$free_kb" ]; then
    while read -r line; do
      if [[ $line =~ ^MemAvailable:\ +([0-9]+)\ kB ]]; then
        free_kb=${BASH_REMATCH[1]}
        break
      fi
    done </proc/meminfo
  fi
  if [ -z "$free_kb" ]; then
    build_jobs=$cores
    build_jobs_reason="$cores cores (the memory free is not known)"
    return
  fi
  local per_job_kb=$((2 * 1024 * 1024))
  local by_memory=$((free_kb / per_job_kb))
  build_jobs=$cores
  [ "$by_memory" -ge "$build_jobs" ] || build_jobs=$by_memory
  [ "$build_jobs" -ge 1 ] || build_jobs=1
  # Tenths of a GB, rounded down as the jobs are, so that the figure said always holds the jobs.
  local tenths=$((free_kb * 10 / 1024 / 1024))
  build_jobs_reason="$cores cores, $((tenths / 10)).$((tenths % 10)) GB of memory free at about 2 GB a compile"
}

# Minutes and seconds: "3 min 05 s", or "42 s".
run_duration() {
  if [ "$1" -ge 60 ]; then printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); else printf '%d s' "$1"; fi
}

# The build's lines on standard input, shown as ninja's own ("[12/149] Building ..."), with every
# tenth of a long build a line of how far it is and how long the rest should take.
#   show_build_lines [JOBS [SERVED_LOG [COSTS [HEADING]]]]
# SERVED_LOG is the compiler cache's log of this build (CCACHE_STATSLOG). The steps the cache
# serves take a moment each and often come first (a fresh checkout, a branch switched back), so a
# pace over all the steps promised the compiles left in seconds. The pace is that of the steps
# compiled: the cache names each compile it served, which holds on a loaded machine too, where
# telling them apart by how long a step took would not (and the machine-wide statistics count the
# other builds beside this one). Steps are weighed by what they cost (COSTS, build_step_costs'
# table): the large batches that come late in a first build count for what they take, where
# counted alike they promised a third of it. A step the table does not list (a copied file)
# weighs as an archive does. When the file COSTS is not there and build_costs_command is set (the
# command that lists the build's commands), the table is made from it when the first estimate is
# due, so that a short build never pays for it. Without a table, every step weighs the same. The
# time spent is all of it, the served steps' included, and the steps left count as compiles
# although the cache may still serve some: both err towards long. Until as many steps as there
# are jobs have been compiled the pace is not known (the first compiles all end about together),
# and the line says so instead of guessing. Without a log, or without the cache, every step counts
# as compiled. HEADING (what the build is, with its jobs) is shown before the first line of work,
# and not at all for a build with nothing to do.
show_build_lines() {
  local jobs=${1:-1} served=${2:-} costs=${3:-} held=${4:-}
  local line started=${EPOCHSECONDS:-$(date +%s)} finished total spent step next=0 served_steps compiled left
  local -a done_outputs=()
  local -A cost_of=() cost_by_source=() served_sources=() source_of=()
  local loaded=0 weighed=0 listed=0 weight_listed=0 listed_compiles=0 weight_listed_compiles=0 c o src key entry
  local weight_timed timed
  local weight_done weight_listed_done listed_done weight_served weight_compiled weight_left
  while IFS= read -r line || [ -n "$line" ]; do
    spent=
    # "[12/149 31.402] Building ...": shown without the seconds, which only the estimate reads.
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)(\ ([0-9]+)(\.[0-9]*)?)?\](.*)$ ]]; then
      finished=${BASH_REMATCH[1]}
      total=${BASH_REMATCH[2]}
      spent=${BASH_REMATCH[4]}
      line="[$finished/$total]${BASH_REMATCH[6]}"
      [ -n "$spent" ] || spent=$((${EPOCHSECONDS:-$(date +%s)} - started))
      if [[ ${BASH_REMATCH[6]} =~ \ (object|executable|library)\ (.+)$ ]]; then done_outputs+=("${BASH_REMATCH[2]}"); fi
    fi
    case $line in
      'ninja: no work to do.') ;;
      '['*'] Re-checking globbed directories...') held=${held:+$held$'\n'}$line ;;
      *)
        [ -z "$held" ] || printf '%s\n' "$held"
        held=
        printf '%s\n' "$line"
        [ -n "$spent" ] || continue
        # Every tenth of a long build, how far it is and what is left.
        step=$(((total + 9) / 10))
        [ "$next" -gt 0 ] || next=$step
        if [ "$total" -ge 20 ] && [ "$finished" -ge "$next" ] && [ "$finished" -lt "$total" ] && [ "$finished" -gt 0 ]; then
          next=$((finished - finished % step + step))
          if [ "$loaded" -eq 0 ]; then
            loaded=1
            if [ -n "$costs" ] && [ ! -e "$costs" ] && [ -n "${build_costs_command[0]:-}" ]; then
              "${build_costs_command[@]}" 2>/dev/null | build_step_costs >"$costs" || : >"$costs"
            fi
            if [ -n "$costs" ] && [ -s "$costs" ]; then
              while read -r c o src; do
                [[ $c =~ ^[0-9]+$ ]] || continue
                cost_of[$o]=$c
                if [ "$src" != - ]; then
                  source_key "$src"
                  cost_by_source[$source_key_of]=$c
                  source_of[$o]=$source_key_of
                  weight_listed_compiles=$((weight_listed_compiles + c))
                  listed_compiles=$((listed_compiles + 1))
                fi
                weight_listed=$((weight_listed + c))
                listed=$((listed + 1))
              done <"$costs"
              [ "$listed" -eq 0 ] || weighed=1
            fi
          fi
          served_steps=0
          if [ -n "$served" ] && [ -s "$served" ]; then
            served_steps=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$served" || true)
          fi
          [ "$served_steps" -le "$finished" ] || served_steps=$finished
          compiled=$((finished - served_steps))
          if [ "$weighed" -eq 1 ]; then
            weight_done=0 weight_listed_done=0 listed_done=0
            for o in "${done_outputs[@]}"; do
              if [ -n "${cost_of[$o]:-}" ]; then
                weight_listed_done=$((weight_listed_done + ${cost_of[$o]}))
                listed_done=$((listed_done + 1))
              else
                weight_done=$((weight_done + 1000))
              fi
            done
            weight_done=$((weight_done + weight_listed_done))
            # What the cache served, by the sources its log names.
            weight_served=0
            if [ "$served_steps" -gt 0 ]; then
              served_sources=()
              key=
              while IFS= read -r entry; do
                case $entry in
                  '# '*)
                    source_key "${entry#'# '}"
                    key=$source_key_of
                    ;;
                  direct_cache_hit | preprocessed_cache_hit) [ -z "$key" ] || served_sources[$key]=1 ;;
                esac
              done <"$served"
              for key in "${!served_sources[@]}"; do
                weight_served=$((weight_served + ${cost_by_source[$key]:-1000}))
              done
            fi
            weight_compiled=$((weight_done - weight_served))
            [ "$weight_compiled" -gt 0 ] || weight_compiled=1
            # The compiles this build timed (not the cache's, nor a link or an archive): their
            # pace tells the rest only once they weigh as much as a compile each job runs, at the
            # listed compiles' average cost. A few small ones done in a second say nothing of the
            # large batches to come.
            weight_timed=0 timed=0
            for o in "${done_outputs[@]}"; do
              key=${source_of[$o]:-}
              [ -n "$key" ] && [ -z "${served_sources[$key]:-}" ] || continue
              weight_timed=$((weight_timed + ${cost_of[$o]}))
              timed=$((timed + 1))
            done
            # What is left: what the table lists and is not done yet. A build of part of the
            # targets leaves some of them undone, and which is not known: those left then weigh
            # what the listed ones not done weigh on average. Steps beyond the table's weigh as
            # an archive does.
            local steps_left=$((total - finished)) unfinished=$((listed - listed_done))
            weight_left=$((weight_listed - weight_listed_done))
            if [ "$unfinished" -gt "$steps_left" ]; then
              weight_left=$((weight_left * steps_left / unfinished))
            else
              weight_left=$((weight_left + (steps_left - unfinished) * 1000))
            fi
            left=$((spent * weight_left / weight_compiled))
          else
            left=$((spent * (total - finished) / (compiled > 0 ? compiled : 1)))
          fi
          printf '%s: %d of %d build steps done in %s' "$(basename "$0")" "$finished" "$total" "$(run_duration "$spent")"
          [ "$served_steps" -eq 0 ] || printf ', %d of them from the compiler cache' "$served_steps"
          if [ "$weighed" -eq 1 ] && [ "$compiled" -ge "$jobs" ] && [ "$listed_compiles" -gt 0 ] &&
            { [ "$spent" -lt 1 ] || [ $((weight_timed * listed_compiles)) -lt $((jobs * weight_listed_compiles)) ]; }; then
            printf '; how long the rest takes cannot be told yet: too little has compiled (%d compiles timed)\n' "$timed"
          elif [ "$compiled" -lt "$jobs" ] && [ "$jobs" -eq 1 ]; then
            printf '; how long the rest takes shows once one has compiled\n'
          elif [ "$compiled" -lt "$jobs" ]; then
            printf '; how long the rest takes shows once %d have compiled\n' "$jobs"
          elif [ "$served_steps" -eq 0 ]; then
            printf '; at this pace about %s more\n' "$(run_duration "$left")"
          else
            printf '; at the pace of the %d compiled, about %s more\n' "$compiled" "$(run_duration "$left")"
          fi
        fi
        ;;
    esac
  done
}
