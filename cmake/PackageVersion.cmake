# The Debian version of the package built from a tree: the product's version and the package's revision,
# and, in a git checkout, a snapshot suffix "+git<commit date>.<commits up to it>" (the date in UTC), so
# that a package of a later commit sorts after the one of an earlier commit and after the release
# "<version>-<revision>" itself. A tree without git (a tarball) gives the plain version.
# --version and About keep the product's own version.
#
# Included, it defines pultra_package_version(). Run as a script it prints the version of one commit:
#   cmake -DSOURCE_DIR=<tree> -DVERSION=<version> -DRELEASE=<revision> [-DCOMMIT=<commit>] -P PackageVersion.cmake

# Sets <prefix>_VERSION and, for a snapshot, <prefix>_COMMIT, <prefix>_DATE (RFC 2822) and <prefix>_COUNT.
function(pultra_package_version prefix source version release commit)
  set(${prefix}_VERSION "${version}-${release}" PARENT_SCOPE)
  set(${prefix}_COMMIT "" PARENT_SCOPE)
  find_program(PULTRA_GIT git)
  if(NOT PULTRA_GIT OR NOT EXISTS "${source}/.git")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${PULTRA_GIT} -C "${source}" log -1
                          "--format=%H %cd %cD" --date=format-local:%Y%m%d "${commit}" --
                  OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  execute_process(COMMAND ${PULTRA_GIT} -C "${source}" rev-list --count "${commit}" --
                  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE counted ERROR_QUIET)
  if(failed OR counted OR NOT count MATCHES "^[0-9]+$" OR NOT head MATCHES "^([0-9a-f]+) ([0-9]+) (.+)$")
    return()
  endif()
  set(${prefix}_VERSION "${version}-${release}+git${CMAKE_MATCH_2}.${count}" PARENT_SCOPE)
  set(${prefix}_COMMIT "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${prefix}_DATE "${CMAKE_MATCH_3}" PARENT_SCOPE)
  set(${prefix}_COUNT "${count}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED COMMIT)
    set(COMMIT HEAD)
  endif()
  pultra_package_version(PACKAGE "${SOURCE_DIR}" "${VERSION}" "${RELEASE}" "${COMMIT}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${PACKAGE_VERSION}")
endif()
