# Run by CPack alone, as it lays out the package: lintian's overrides belong
# in the package, not in what `cmake --install` installs elsewhere.
file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
     DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides
     RENAME tolvane PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
