# The Debian package: the binary, its manual page and the documentation, as
# `cmake --install` lays them out under /usr, but for the documents, which
# debdocs.cmake puts in Debian's form. Its version is the project's.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines as the control file wants them, under 80 columns. No semicolons:
# CMake would take them for list separators.
set(CPACK_PACKAGE_DESCRIPTION
    "tolvane runs smartctl -A on an NVMe drive and prints the health section
of its report as the classic SMART attribute table, one numbered row per
attribute, so that cron jobs, monitoring checks and scripts written for ATA
disks read NVMe drives too. VALUE holds the value brought into 0..100 by
powers of ten, with the divisor in the attribute's name, and RAW_VALUE holds
the value in full.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# TOLVANE_MAINTAINER is set in pkg/CMakeLists.txt, which signs the changelog
# with it.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOLVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the C library the binary was linked against; the tool
# it runs is a dependency that no linker sees.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS smartmontools)
set(CPACK_STRIP_FILES ON)
# lintian's overrides: each a false positive, with its reason.
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/overrides.cmake)
# The documents as Debian wants them, once the files are laid out. The
# script runs inside CPack, so it gets what it needs as CPACK_ variables.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debdocs.cmake)
set(CPACK_TOLVANE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_TOLVANE_CHANGELOG ${PROJECT_BINARY_DIR}/pkg/changelog.gz)
set(CPACK_TOLVANE_GZIP ${TOLVANE_GZIP})

include(CPack)
