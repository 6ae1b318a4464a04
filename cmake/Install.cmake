# The installation: one program folder holding only what is shipped (Pultra, PultraUpdater,
# pultra-admin-password and the two libraries beside them, "Langs", "Profiles"), the commands on the
# path, the desktop entry, its icons and AppStream metainfo, the manual pages, and the empty site folder
# (<sysconfdir>/pultra) where the site's own files go; and the Debian package of it (cpack -G DEB).
# The test programs, the fake phone system and the benchmarks are not installed.
include(GNUInstallDirs)

# The installation's step that sets the default administrator password.
add_executable(pultra-admin-password adminpassword/main.cpp adminpassword/PasswordPrompt.cpp)
target_link_libraries(pultra-admin-password PRIVATE PultraConsole)
pultra_reuse_pch(pultra-admin-password)
pultra_tsan_defaults(pultra-admin-password)

# The program folder, relative to the prefix.
set(PULTRA_INSTALL_DIR "lib/pultra" CACHE STRING "The program folder under the installation prefix")
if(IS_ABSOLUTE "${PULTRA_INSTALL_DIR}")
  message(FATAL_ERROR "PULTRA_INSTALL_DIR must be relative to the installation prefix")
endif()
set(PULTRA_BIN_DIR "bin")
# The site folder is compiled into the programs; the programs' side names it, this is its fallback.
if(NOT DEFINED PULTRA_SITE_DIR)
  set(PULTRA_SITE_DIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/pultra")
endif()

# The programs find the libraries beside them wherever the folder lies.
set(PULTRA_INSTALLED_TARGETS Pultra PultraUpdater pultra-admin-password Ovarn OvarnPlatform)
set_target_properties(${PULTRA_INSTALLED_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${PULTRA_INSTALLED_TARGETS}
        RUNTIME DESTINATION ${PULTRA_INSTALL_DIR}
        LIBRARY DESTINATION ${PULTRA_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Langs ${CMAKE_SOURCE_DIR}/resources/Profiles
        DESTINATION ${PULTRA_INSTALL_DIR})
# The site folder ships with no file: every file in it is the site's (the administrator password's stored
# form, PultraConfig.xml, certificates, site templates), so no upgrade asks about one or touches one. Its
# empty "Certs" and "Profiles" are there for the site to copy into.
install(DIRECTORY DESTINATION ${PULTRA_SITE_DIR}/Certs)
install(DIRECTORY DESTINATION ${PULTRA_SITE_DIR}/Profiles)

# The commands on the path are links into the program folder; the programs find the folder through
# the link.
file(RELATIVE_PATH PULTRA_LINK_TARGET /prefix/${PULTRA_BIN_DIR} /prefix/${PULTRA_INSTALL_DIR})
set(PULTRA_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${PULTRA_LINK_DIR})
file(CREATE_LINK ${PULTRA_LINK_TARGET}/Pultra ${PULTRA_LINK_DIR}/pultra SYMBOLIC)
file(CREATE_LINK ${PULTRA_LINK_TARGET}/pultra-admin-password ${PULTRA_LINK_DIR}/pultra-admin-password SYMBOLIC)
install(FILES ${PULTRA_LINK_DIR}/pultra ${PULTRA_LINK_DIR}/pultra-admin-password DESTINATION ${PULTRA_BIN_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/resources/pultra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/pultra.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/pultra-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME pultra.png)
install(FILES ${CMAKE_SOURCE_DIR}/resources/com.ovarn.pultra.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package's version: the program's, with the package's own revision, and in a git checkout
# the commit's snapshot suffix, so that a later commit's package upgrades an earlier one's.
set(PULTRA_PACKAGE_RELEASE 1)
set(PULTRA_PACKAGE_CONTACT "Pultra maintainers <pultra@ovarn.invalid>")
include(${CMAKE_CURRENT_LIST_DIR}/PackageVersion.cmake)
pultra_package_version(PULTRA_PACKAGE ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION} ${PULTRA_PACKAGE_RELEASE} HEAD)
string(REPLACE "${PROJECT_VERSION}-" "" PULTRA_PACKAGE_FULL_RELEASE "${PULTRA_PACKAGE_VERSION}")
# For whoever takes the package from the build folder (the package's tests): the version it carries.
file(WRITE ${CMAKE_BINARY_DIR}/package-version "${PULTRA_PACKAGE_VERSION}\n")

# Manual pages and the Debian changelog go in compressed as Debian keeps them: gzip -9n, no name or
# time stamp, so that the same sources give the same bytes.
find_program(PULTRA_GZIP gzip REQUIRED)
set(PULTRA_DOC_DIR ${CMAKE_BINARY_DIR}/install-doc)
function(pultra_gzip source target)
  execute_process(COMMAND ${PULTRA_GZIP} -9nc ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
file(MAKE_DIRECTORY ${PULTRA_DOC_DIR})
foreach(page pultra.1 pultra-admin-password.1)
  pultra_gzip(${CMAKE_SOURCE_DIR}/resources/man/${page} ${PULTRA_DOC_DIR}/${page}.gz)
  install(FILES ${PULTRA_DOC_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# The changelog gets an entry for each package version, as the metainfo gets its release; a snapshot's
# entry, above them, names its commit.
set(PULTRA_CHANGELOG ${CMAKE_SOURCE_DIR}/resources/debian/changelog)
if(PULTRA_PACKAGE_COMMIT)
  file(READ ${PULTRA_CHANGELOG} released)
  set(PULTRA_CHANGELOG ${PULTRA_DOC_DIR}/changelog)
  file(WRITE ${PULTRA_CHANGELOG}
       "pultra (${PULTRA_PACKAGE_VERSION}) stable; urgency=medium\n\n"
       "  * Snapshot of commit ${PULTRA_PACKAGE_COMMIT}\n"
       "    (${PULTRA_PACKAGE_COUNT} commits).\n\n"
       " -- ${PULTRA_PACKAGE_CONTACT}  ${PULTRA_PACKAGE_DATE}\n\n${released}")
endif()
pultra_gzip(${PULTRA_CHANGELOG} ${PULTRA_DOC_DIR}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright ${PULTRA_DOC_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pultra)
# An example of the site's default address file, the form pultra(1) and the README give.
install(FILES ${CMAKE_SOURCE_DIR}/resources/examples/PultraConfig.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pultra/examples)

# The Debian package: pultra_<version>_amd64.deb with the run-time dependencies that dpkg-shlibdeps
# finds, or, without it, the Debian 12 packages named here. Its paths are the configured ones (the
# package is built with the prefix /usr), so that what the programs have compiled in is where the
# package puts it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pultra)
set(CPACK_PACKAGE_VENDOR "Ovarn")
set(CPACK_PACKAGE_CONTACT "${PULTRA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator console of the Hollex business phone system")
# The long description below the summary, one line per row as dpkg shows it.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pultra logs in to a Hollex phone system as an extension's user and shows its"
  "waiting, current, held, parked and queued calls and the busy lamps of other"
  "extensions, for a switchboard operator who answers, holds, parks, transfers"
  "and releases them with mouse or keys.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PULTRA_PACKAGE_FULL_RELEASE})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(PULTRA_SYSTEM_PACKAGE AND NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(WARNING "A system package installs under /usr: configure it with -DCMAKE_INSTALL_PREFIX=/usr "
                  "(scripts/package does), not ${CMAKE_INSTALL_PREFIX}.")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Stripped programs: CPack strips them itself while it moves their debug information (and symbol
# tables) into pultra-dbgsym, a package beside it (scripts/package gives it Debian's name, .deb).
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# What CPack gets wrong in the packages is mended after it (Installed-Size, the -dbgsym package's files).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebRepack.cmake)
# Control files with the permissions dpkg expects: scripts 0755, the others 0644.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(PULTRA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PULTRA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), \
libqt6multimedia6 (>= 6.4), libssl3 (>= 3.0), libcurl4 (>= 7.88), libpugixml1v5 (>= 1.13), zlib1g (>= 1:1.2.13), \
libstdc++6 (>= 12), libc6 (>= 2.36)")
endif()
# The package's own maintainer scripts stand in for the ones CPack writes (ldconfig, needless for
# libraries in a private folder): purge removes the site folder (and the site's files where older
# packages kept them), and an upgrade from a package that still kept the password's stored form under
# /usr moves it into the site folder.
set(PULTRA_FULL_INSTALL_DIR "${CMAKE_INSTALL_PREFIX}/${PULTRA_INSTALL_DIR}")
set(PULTRA_OLD_SETTINGS_FILE "${PULTRA_FULL_INSTALL_DIR}/Data/Installation.ini")
# The first package version with the site folder; it stays as it is when the version moves on.
set(PULTRA_SITE_FIRST_VERSION "11.0.1000.1-1")
set(PULTRA_MAINTAINER_SCRIPTS)
foreach(script preinst postinst postrm)
  configure_file(${CMAKE_SOURCE_DIR}/resources/debian/${script}.in ${CMAKE_BINARY_DIR}/deb/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                  WORLD_EXECUTE)
  list(APPEND PULTRA_MAINTAINER_SCRIPTS ${CMAKE_BINARY_DIR}/deb/${script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PULTRA_MAINTAINER_SCRIPTS})
include(CPack)
