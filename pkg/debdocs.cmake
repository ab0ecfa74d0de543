# Run by CPack alone, after it has laid out the package's files and before it
# packs them, to make the documents what Debian wants. Debian's changelog,
# changelog.gz, is made from CHANGELOG.md, so it takes that file's place
# rather than being a second copy of it. Every other document over 4 KB is
# compressed with gzip -9n, as Debian policy asks. The copyright file stays
# as it is, and so do the examples: they are copied and run from there.
cmake_minimum_required(VERSION 3.25)

set(doc "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
string(APPEND doc "/${CPACK_TOLVANE_DOCDIR}")
file(REMOVE "${doc}/CHANGELOG.md")
# file(COPY), as file(INSTALL) would put the staging folder, which CPack
# gives as DESTDIR, in front of the path a second time.
file(COPY "${CPACK_TOLVANE_CHANGELOG}" DESTINATION "${doc}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(GLOB docs LIST_DIRECTORIES false "${doc}/*")
foreach(f IN LISTS docs)
  get_filename_component(name "${f}" NAME)
  file(SIZE "${f}" size)
  if(size GREATER 4096 AND NOT name MATCHES "\\.gz$"
     AND NOT name STREQUAL copyright)
    # -n leaves the name and the time out, so the bytes depend only on the
    # file's own.
    execute_process(COMMAND "${CPACK_TOLVANE_GZIP}" -9n "${f}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
