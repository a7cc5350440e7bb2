# kestrova_module(NAME <target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [NO_UNITY])
# One static library per module. Headers sit beside their sources and are included
# from the repository root ("platform/dispatch/DispatchQueue.h").
function(kestrova_module)
  cmake_parse_arguments(M "NO_UNITY" "NAME" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  if(NOT M_NO_UNITY)
    kestrova_unity(${M_NAME})
  endif()
endfunction()

# kestrova_test_optimization(<target>)
# The optimisation of test code itself (test programs, their fixtures): KESTROVA_TEST_OPTIMIZATION
# (-Og) in Debug builds, KESTROVA_OPTIMIZED_TEST_OPTIMIZATION (-Og) in the optimised ones. Test bodies
# run once, so the extra passes of -O1 or -O2 over their large expanded assertions cost build time
# (a third of the optimised half's test compiles) and save no test time. The code under test (the
# module libraries, the local platform server) keeps the configured level: its inlining and timing
# are what the optimised half is there to exercise.
function(kestrova_test_optimization target)
  if(KESTROVA_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:${KESTROVA_TEST_OPTIMIZATION}>)
  endif()
  if(KESTROVA_OPTIMIZED_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${KESTROVA_OPTIMIZED_TEST_OPTIMIZATION}>)
  endif()
endfunction()

# kestrova_tests(NAME <binary> SOURCES ... DEPS ... [LABELS ...] [NO_UNITY])
# One GoogleTest binary per module, its cases discovered by CTest. The test sources compile at the
# test code's own level (kestrova_test_optimization); the code under test keeps the configured one.
function(kestrova_tests)
  cmake_parse_arguments(T "NO_UNITY" "NAME" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Every test program reports the test and the stack when it ends through std::terminate; the
  # report is compiled once and its object linked into each program.
  if(NOT TARGET KestrovaTerminateReport)
    add_library(KestrovaTerminateReport OBJECT ${PROJECT_SOURCE_DIR}/tests/support/TerminateReport.cpp)
    target_link_libraries(KestrovaTerminateReport PRIVATE GTest::gtest)
  endif()
  target_link_libraries(${T_NAME} PRIVATE KestrovaTerminateReport)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE KESTROVA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  kestrova_test_optimization(${T_NAME})
  # An optimised configuration that asks for full debug information (RelWithDebInfo's own "-O2 -g",
  # as ./run builds) gives the tests' own bodies line tables only: full debug information over the
  # expanded assertions costs more to generate than the code itself and no failure report needs it.
  # A configuration with less (./test's optimised half has none) is kept as it is.
  foreach(config IN ITEMS RelWithDebInfo Release MinSizeRel)
    string(TOUPPER ${config} upper)
    if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}" MATCHES "(^| )-g([23]|gdb|dwarf[-0-9]*)?( |$)")
      target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:${config}>:-g1>)
    endif()
  endforeach()
  if(NOT T_NO_UNITY)
    kestrova_unity(${T_NAME})
  endif()
  # One CTest entry per test program, its cases run in one process: starting a sanitized program
  # costs about a CPU-second, more than most cases, so a process per case doubled the test time.
  # The program prints only its failures; GTEST_FILTER picks cases ("GTEST_FILTER='Feed*' ./test -R AppFeed").
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  # A test keeps what the app writes in a home of its own (testsupport::TempHome): the user's home
  # is out of reach, so one that forgets fails where it writes instead of filling the user's.
  set_tests_properties(${T_NAME} PROPERTIES LABELS "unit;${T_LABELS}" TIMEOUT 1200
    ENVIRONMENT "KESTROVA_HOME=;XDG_DATA_HOME=/proc/kestrova-tests-have-no-home")
endfunction()

# kestrova_benchmark(NAME <binary> SOURCES ... DEPS ...): registered with CTest under the "bench" label
# only. The target kestrova-benchmarks builds every benchmark (and what it runs) and nothing else.
function(kestrova_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT KESTROVA_BENCHMARKS)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  if(NOT TARGET kestrova-benchmarks)
    add_custom_target(kestrova-benchmarks)
  endif()
  add_dependencies(kestrova-benchmarks ${B_NAME})
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${B_NAME} PRIVATE KESTROVA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${B_NAME} COMMAND ${B_NAME} --benchmark_min_time=0.05)
  set_tests_properties(${B_NAME} PROPERTIES LABELS "bench")
endfunction()

# kestrova_unity(<target>)
# Compiles the target's .cpp files in batches of up to KESTROVA_UNITY_BATCH, each batch one
# generated file that includes them by their path from the repository root. Most of a file's
# compile time goes to the headers it shares with its neighbours (the reactive operators,
# GoogleTest) and to the templates they instantiate; a batch parses and generates them once.
# Batches also make a precompiled header of GoogleTest, GoogleMock and the JSON library no gain:
# with the headers already parsed once per batch, loading a 150 MB header into each batch cost more
# system time than it saved in parsing (cold on two cores: 1% more CPU in the sanitizer build, 9%
# more in the optimised one).
# Not CMake's own unity build: that one includes the sources by absolute path, which changes the
# preprocessed text with the checkout's location and defeats the compiler cache between clones.
# Files whose file-local names meet (two test files with their own "Failure" enum, two helpers
# named "trim" in anonymous namespaces) are put in different batches: see _kestrova_local_names.
# The same alias declared in several files ("using Key = ABTesting::Key;") is no clash.
# A file that still cannot share a batch (a leaking "using namespace", a macro) builds alone:
#   set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# before the kestrova_module/kestrova_tests call; NO_UNITY there keeps a whole target out.
function(kestrova_unity target)
  if(NOT KESTROVA_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batchable)
  set(relpaths)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    get_source_file_property(skip ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    if(rel MATCHES "^\\.\\./")
      continue()  # outside the tree: not reachable through the root include path
    endif()
    list(APPEND batchable ${src})
    list(APPEND relpaths ${rel})
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  # First fit: each file joins the first batch with room and no file-local name in common.
  set(batches 0)
  foreach(rel IN LISTS relpaths)
    _kestrova_local_names(${PROJECT_SOURCE_DIR}/${rel} names)
    set(placed -1)
    set(b 0)
    while(b LESS batches)
      list(LENGTH batch_${b}_files size)
      if(size LESS KESTROVA_UNITY_BATCH)
        set(clash OFF)
        foreach(name IN LISTS names)
          # The same alias ("Key=ABTesting::Key") may be declared again; any other meeting clashes.
          string(REGEX REPLACE "=.*" "" base "${name}")
          if(base IN_LIST batch_${b}_bases AND NOT (name MATCHES "=" AND name IN_LIST batch_${b}_aliases))
            set(clash ON)
            break()
          endif()
        endforeach()
        if(NOT clash)
          set(placed ${b})
          break()
        endif()
      endif()
      math(EXPR b "${b} + 1")
    endwhile()
    if(placed EQUAL -1)
      set(placed ${batches})
      set(batch_${placed}_files)
      set(batch_${placed}_bases)
      set(batch_${placed}_aliases)
      math(EXPR batches "${batches} + 1")
    endif()
    list(APPEND batch_${placed}_files ${rel})
    foreach(name IN LISTS names)
      string(REGEX REPLACE "=.*" "" base "${name}")
      list(APPEND batch_${placed}_bases ${base})
      if(name MATCHES "=")
        list(APPEND batch_${placed}_aliases ${name})
      endif()
    endforeach()
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  set(generated)
  set(b 0)
  while(b LESS batches)
    # GCC flags a class with linkage built on a type of an anonymous namespace (a TEST_F fixture)
    # when that type comes from an included file, since in a header it would differ per file. Each
    # source is included by one batch only, so here the warning does not apply.
    set(text "// Generated by kestrova_unity: one batch of ${target}'s sources.\n")
    string(APPEND text "#if defined(__GNUC__) && !defined(__clang__)\n")
    string(APPEND text "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n#endif\n")
    foreach(rel IN LISTS batch_${b}_files)
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    set(out ${dir}/${target}_${b}.cpp)
    # Rewritten only when its list changes, so a reconfigure does not rebuild the batch.
    file(WRITE ${out}.new "${text}")
    file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
    file(REMOVE ${out}.new)
    list(APPEND generated ${out})
    math(EXPR b "${b} + 1")
  endwhile()
  # The originals stay listed (for editors) but are compiled through their batch.
  set_source_files_properties(${batchable} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${generated})
endfunction()

# Names a source file defines for itself that would collide with another file's in one batch:
# everything declared at the top of an anonymous namespace, aliases at namespace scope, static
# functions and variables, classes defined in the file, its macros and gMock matchers. A line-based scan that relies on
# the code's layout (declarations start in column 0, anonymous namespaces close with
# "}  // namespace"); it errs towards separating files.
function(_kestrova_local_names file out)
  file(STRINGS ${file} lines REGEX "^[A-Za-z_#}]")
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  set(names)
  set(anonymous OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^namespace {")
      set(anonymous ON)
    elseif(line MATCHES "^} *// *namespace")
      set(anonymous OFF)
    elseif(line MATCHES "^}")
    elseif(line MATCHES "^#define (${id})")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(MATCHER|ACTION)[A-Z0-9_]*\\((${id})")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^(#|namespace|using namespace|template|TEST|TYPED_TEST|INSTANTIATE|extern \")")
    elseif(line MATCHES "^(static |inline |constexpr |const )*(class|struct|union|enum class|enum struct|enum) (${id})[^;]*$")
      list(APPEND names ${CMAKE_MATCH_3})
    elseif(line MATCHES "^using (${id}) = *([^;]+);")
      # An alias is kept with what it names: the same alias in two files does not clash. Aliases in
      # a named namespace count too ("using EditId = ...;" in two files of one namespace).
      set(alias ${CMAKE_MATCH_1})
      string(REGEX REPLACE "[][ ]" "" aliased "${CMAKE_MATCH_2}")
      list(APPEND names "${alias}=${aliased}")
    elseif(line MATCHES "^using (${id}) =")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(anonymous OR line MATCHES "^static ")
      # Template arguments dropped first, so "std::function<void()> member(" names "member".
      set(decl "${line}")
      foreach(round RANGE 2)
        string(REGEX REPLACE "<[^<>]*>" "" decl "${decl}")
      endforeach()
      if(decl MATCHES "^[^(=]*[^A-Za-z0-9_:~](${id}) *[[({=;]" AND NOT CMAKE_MATCH_1 STREQUAL "operator")
        list(APPEND names ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(kestrova_add_subfolders)
  file(GLOB _dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _dirs)
  foreach(dir IN LISTS _dirs)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
