# The Debian package: `cpack` in the build folder writes dravenquill_<version>_<arch>.deb
# from the install rules. Included once, from resources/CMakeLists.txt, which
# finds DQ_GZIP.

set(DQ_MAINTAINER "The Dravenquill developers <dravenquill@users.noreply.github.com>")
set(DQ_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/dravenquill)
set(DQ_PACKAGE_FILES_DIR ${PROJECT_BINARY_DIR}/package)

# Debian's machine-readable copyright file, its licence text taken from LICENSE
# so the two cannot disagree.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE dq_license)
string(FIND "${dq_license}" "Permission is hereby granted" dq_license_start)
string(SUBSTRING "${dq_license}" ${dq_license_start} -1 dq_license)
string(STRIP "${dq_license}" dq_license)
string(REPLACE "\n\n" "\n.\n" dq_license "${dq_license}")
string(REPLACE "\n" "\n " dq_license "${dq_license}")
file(CONFIGURE OUTPUT ${DQ_PACKAGE_FILES_DIR}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Dravenquill
Upstream-Contact: ${DQ_MAINTAINER}
Source: ${DQ_HOMEPAGE}

Files: *
Copyright: 2026 The Dravenquill developers
License: MIT
 ${dq_license}

Files: resources/${DQ_APP_ID}.metainfo.xml.in
Copyright: 2026 The Dravenquill developers
License: CC0-1.0
 To the extent possible under law, the Dravenquill developers have waived
 all copyright and related or neighboring rights to this metadata file.
 .
 On Debian systems, the complete text of the CC0 1.0 Universal license can
 be found in /usr/share/common-licenses/CC0-1.0.
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# A native package's changelog, compressed like the manual page.
configure_file(${CMAKE_CURRENT_LIST_DIR}/../resources/changelog.in ${DQ_PACKAGE_FILES_DIR}/changelog
               @ONLY)
execute_process(COMMAND ${DQ_GZIP} -9 -n -c ${DQ_PACKAGE_FILES_DIR}/changelog
                OUTPUT_FILE ${DQ_PACKAGE_FILES_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

# Both go into this package alone, not into `cmake --install`'s prefix: a
# distribution's packaging writes its own, and a prefix install needs neither.
# cmake/PackageFiles.cmake adds them, and takes off what Debian's own strip
# takes off, once cpack has installed the files it packs.
find_program(DQ_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
set(CPACK_DQ_DOC_FILES ${DQ_PACKAGE_FILES_DIR}/copyright ${DQ_PACKAGE_FILES_DIR}/changelog.gz)
set(CPACK_DQ_DOC_DIR ${DQ_PACKAGE_DOC_DIR})
# lintian's overrides for this package, each with its reason.
configure_file(${PROJECT_SOURCE_DIR}/resources/lintian-overrides
               ${DQ_PACKAGE_FILES_DIR}/lintian/dravenquill COPYONLY)
set(CPACK_DQ_LINTIAN_FILE ${DQ_PACKAGE_FILES_DIR}/lintian/dravenquill)
set(CPACK_DQ_LINTIAN_DIR ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
set(CPACK_DQ_PROGRAM ${CMAKE_INSTALL_BINDIR}/dravenquill)
set(CPACK_DQ_OBJCOPY ${DQ_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFiles.cmake)
# The package's file times and its members' dates (cmake/BuildFlags.cmake).
set(CPACK_DQ_SOURCE_DATE_EPOCH ${DQ_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageDate.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravenquill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Dravenquill developers")
set(CPACK_PACKAGE_CONTACT ${DQ_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "memory use gauge for the desktop")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DQ_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DQ_HOMEPAGE})
# The libraries come from dpkg-shlibdeps. Every word the program shows is
# Japanese, so all but unusual installations need a Japanese font: Noto CJK,
# or any package that provides fonts-japanese-gothic (IPA, Takao, VL Gothic
# ...). Qt's Wayland plugin is recommended: a Wayland session without XWayland
# needs it, and Qt loads it at run time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dravenquill is a narrow window filled by one bar that shows how much of the
machine's physical memory is in use. Ten times a second it takes a reading and
writes the load and the available and total memory into its title. It can
colour the bar yellow and red above two thresholds and mirror the load on the
dock's progress indicator. Its text is Japanese.")

include(CPack)
