# Installing and packaging: where `cmake --install` puts the two programs and
# the files the desktop and `man` look for, and the Debian package that CPack
# makes of them (`bash scripts/package.sh` builds it).
#
# What the workstation reads at run time is built into it: the pictures are
# Qt resources and the help file's bytes are embedded (the program writes the
# file out into its run directory itself), so the package holds no data
# folder of its own. Under /usr/share it holds only what other programs read:
# the applications menu entry, the icon, the manual pages, the copyright and
# the changelog.

include(GNUInstallDirs)

set(WOLAN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The package installs into /usr, whatever prefix this build folder has.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The program tells an installed copy of itself by its folder (see
# src/window/widgets/working_paths.h); only that one file is given the folder, so that a
# change of it compiles nothing else.
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/window/widgets/working_paths.cpp
  TARGET_DIRECTORY wolanws APPEND PROPERTY
  COMPILE_DEFINITIONS "WOLAN_INSTALL_BINDIR=\"${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"")

install(TARGETS wolanws wolanws-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' notes, as
# Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program wolanws wolanws-tool)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
install(FILES ${WOLAN_PACKAGING_DIR}/wolanws.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/window_icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME wolanws.png)
install(FILES ${WOLAN_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog are installed compressed, without a time
# stamp or file name in the gzip header, so that two builds give one package.
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(compressed "")
foreach(source wolanws.1 wolanws-tool.1 changelog)
  set(target ${packaging_out}/${source}.gz)
  add_custom_command(
    OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_out}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${WOLAN_PACKAGING_DIR}/${source} ${target}
    DEPENDS ${WOLAN_PACKAGING_DIR}/${source}
    VERBATIM)
  list(APPEND compressed ${target})
endforeach()
add_custom_target(wolan_packaging_files ALL DEPENDS ${compressed})
install(FILES ${packaging_out}/wolanws.1.gz ${packaging_out}/wolanws-tool.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A version without a changelog entry would make a package that says less
# than it is.
file(STRINGS ${WOLAN_PACKAGING_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^wolanws \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wolanws)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "wolanws")
set(WOLAN_PACKAGE_MAINTAINER "wolanws maintainers <maintainers@wolanws.invalid>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${WOLAN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WOLAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ultrasound examination report workstation")
set(CPACK_PACKAGE_DESCRIPTION
  "The workstation of an ultrasound examination room (interface in Chinese):
the doctor types the patient header, ticks the examined organs and their
diseases, lets the workstation compose the findings, conclusion and remark,
grabs pictures from the ultrasound machine's video, prints the report and
keeps the examination in a local database file or a department database on
PostgreSQL, from which it is found, printed, counted, exported and sent to a
DICOM archive.

wolanws-tool works on the same databases from the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, from dpkg-shlibdeps, and what they load
# or look up by name at run time: the interface's and the report's faces,
# the GStreamer elements of the video (videotestsrc, videoconvert and appsink
# from -base; v4l2src and jpegdec from -good), and Qt's own Chinese
# translations of the standard dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-wqy-zenhei, fonts-arphic-uming, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n")
# Directories in the package are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
