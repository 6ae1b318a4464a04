# The installation: one program folder laid out as the programs read it (Pultra, PultraUpdater,
# pultra-admin-password and the two libraries beside them, "Langs", "Data", "Profiles", "Certs"), the
# commands on the path, the desktop entry and its icon; and the Debian package of it (cpack -G DEB).
# The test programs, the fake phone system and the benchmarks are not installed.

# The installation's step that sets the default administrator password.
add_executable(pultra-admin-password adminpassword/main.cpp adminpassword/PasswordPrompt.cpp)
target_link_libraries(pultra-admin-password PRIVATE PultraConsole)
pultra_reuse_pch(pultra-admin-password)
pultra_tsan_defaults(pultra-admin-password)

# The program folder, relative to the prefix. The console reads "PultraConfig.xml" (the default
# phone-system address) from the folder above it.
set(PULTRA_INSTALL_DIR "lib/pultra" CACHE STRING "The program folder under the installation prefix")
if(IS_ABSOLUTE "${PULTRA_INSTALL_DIR}")
  message(FATAL_ERROR "PULTRA_INSTALL_DIR must be relative to the installation prefix")
endif()
set(PULTRA_BIN_DIR "bin")

# The programs find the libraries beside them wherever the folder lies.
set(PULTRA_INSTALLED_TARGETS Pultra PultraUpdater pultra-admin-password Ovarn OvarnPlatform)
set_target_properties(${PULTRA_INSTALLED_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${PULTRA_INSTALLED_TARGETS}
        RUNTIME DESTINATION ${PULTRA_INSTALL_DIR}
        LIBRARY DESTINATION ${PULTRA_INSTALL_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Langs ${CMAKE_SOURCE_DIR}/resources/Profiles
        DESTINATION ${PULTRA_INSTALL_DIR})
install(DIRECTORY DESTINATION ${PULTRA_INSTALL_DIR}/Certs)
# The settings file holds what the administrator set (the default administrator password): an
# installation over an existing one keeps it.
set(PULTRA_INSTALLATION_SETTINGS ${CMAKE_SOURCE_DIR}/resources/Data/Installation.ini)
install(CODE "
  set(settings_folder \"\${CMAKE_INSTALL_PREFIX}/${PULTRA_INSTALL_DIR}/Data\")
  if(EXISTS \"\$ENV{DESTDIR}\${settings_folder}/Installation.ini\")
    message(STATUS \"Kept: \$ENV{DESTDIR}\${settings_folder}/Installation.ini\")
  else()
    file(INSTALL DESTINATION \"\${settings_folder}\" TYPE FILE FILES \"${PULTRA_INSTALLATION_SETTINGS}\")
  endif()")

# The commands on the path are links into the program folder; the programs find the folder through
# the link.
file(RELATIVE_PATH PULTRA_LINK_TARGET /prefix/${PULTRA_BIN_DIR} /prefix/${PULTRA_INSTALL_DIR})
set(PULTRA_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${PULTRA_LINK_DIR})
file(CREATE_LINK ${PULTRA_LINK_TARGET}/Pultra ${PULTRA_LINK_DIR}/pultra SYMBOLIC)
file(CREATE_LINK ${PULTRA_LINK_TARGET}/pultra-admin-password ${PULTRA_LINK_DIR}/pultra-admin-password SYMBOLIC)
install(FILES ${PULTRA_LINK_DIR}/pultra ${PULTRA_LINK_DIR}/pultra-admin-password DESTINATION ${PULTRA_BIN_DIR})

install(FILES ${CMAKE_SOURCE_DIR}/resources/pultra.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/pultra.svg DESTINATION share/icons/hicolor/scalable/apps)

# The Debian package: pultra_<version>_amd64.deb with the run-time dependencies that dpkg-shlibdeps
# finds, or, without it, the Debian 12 packages named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pultra)
set(CPACK_PACKAGE_VENDOR "Ovarn")
set(CPACK_PACKAGE_CONTACT "Pultra maintainers <pultra@ovarn.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Operator console of the Hollex business phone system")
set(CPACK_PACKAGE_DESCRIPTION
    "Pultra logs in to a Hollex phone system as an extension's user and shows its waiting, current, held, \
parked and queued calls and the busy lamps of other extensions, for a switchboard operator who answers, \
holds, parks, transfers and releases them with mouse or keys.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(PULTRA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PULTRA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), \
libqt6multimedia6 (>= 6.4), libssl3 (>= 3.0), libcurl4 (>= 7.88), libpugixml1v5 (>= 1.13), zlib1g (>= 1:1.2.13), \
libstdc++6 (>= 12), libc6 (>= 2.36)")
endif()
# dpkg keeps the administrator's settings file over an upgrade, as it keeps files under /etc.
set(PULTRA_CONFFILES ${CMAKE_BINARY_DIR}/deb/conffiles)
file(WRITE ${PULTRA_CONFFILES} "${CPACK_PACKAGING_INSTALL_PREFIX}/${PULTRA_INSTALL_DIR}/Data/Installation.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PULTRA_CONFFILES})
include(CPack)
