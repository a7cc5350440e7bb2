# kestrova_bundle(TARGET <program> IDENTIFIER <id> [BUILD_NUMBER <n>] [RESOURCES <folder>...]
#                 [INFO_EXTRA <json members>])
# Writes "<program>.bundle" beside the program in the build tree: Info.json (identifier, short
# version from the project version, build number, and the members given as INFO_EXTRA, for
# instance an extension's "NSExtension" dictionary) and a copy of each resource folder's contents
# (for instance the "<language>.lproj" string tables).
set(KESTROVA_BUILD_NUMBER "1" CACHE STRING "Build number written into the programs' Info.json")
function(kestrova_bundle)
  cmake_parse_arguments(B "" "TARGET;IDENTIFIER;BUILD_NUMBER;INFO_EXTRA" "RESOURCES" ${ARGN})
  if(NOT B_BUILD_NUMBER)
    set(B_BUILD_NUMBER ${KESTROVA_BUILD_NUMBER})
  endif()
  set(extra "")
  if(B_INFO_EXTRA)
    set(extra ",\n  ${B_INFO_EXTRA}")
  endif()
  set(info "${CMAKE_CURRENT_BINARY_DIR}/${B_TARGET}.Info.json")
  file(GENERATE OUTPUT ${info} CONTENT "{
  \"CFBundleIdentifier\": \"${B_IDENTIFIER}\",
  \"CFBundleName\": \"${B_TARGET}\",
  \"CFBundleExecutable\": \"${B_TARGET}\",
  \"CFBundleShortVersionString\": \"${PROJECT_VERSION}\",
  \"CFBundleVersion\": \"${B_BUILD_NUMBER}\"${extra}
}
")
  set(bundle "$<TARGET_FILE_DIR:${B_TARGET}>/${B_TARGET}.bundle")
  set(copies)
  set(resources)
  foreach(dir IN LISTS B_RESOURCES)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${dir} ${bundle})
    # A file added to a folder configures again, so it is copied too.
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*)
    list(APPEND resources ${files})
  endforeach()
  # Copied when a resource or Info.json changed since the last copy (an edited string table
  # reaches the bundle), and only then: a build with nothing to do runs nothing.
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${B_TARGET}.bundle.stamp")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${info} ${bundle}/Info.json
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${info} ${resources}
    COMMENT "Copying the ${B_TARGET} bundle"
    VERBATIM)
  add_custom_target(${B_TARGET}_bundle ALL DEPENDS ${stamp})
  add_dependencies(${B_TARGET} ${B_TARGET}_bundle)
endfunction()
