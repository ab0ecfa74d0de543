# Removes what `cmake --install` put in place from a build tree, as the
# tree's manifest lists it. An install made with DESTDIR is removed with the
# same DESTDIR. Then it removes the folders of tolvane's own that are left
# empty: those below the prefix named tolvane, and the folders in them. The
# folders that other programs share (bin, share/man/man1, share/doc) stay,
# empty or not. When none of the files is there, it fails and says so,
# naming DESTDIR.
#
# usage: cmake -DMANIFEST=FILE -DBINDIR=DIR -P uninstall.cmake, as the
# uninstall target runs it: BINDIR is where the program went, below the
# prefix.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR
    "no ${MANIFEST}: nothing was installed from this build tree")
endif()
# DESTDIR comes from this run's environment: the manifest does not record
# the install's.
set(root "$ENV{DESTDIR}")
if(NOT root STREQUAL "" AND NOT IS_ABSOLUTE "${root}")
  message(FATAL_ERROR "DESTDIR is '${root}', not an absolute path")
endif()
file(STRINGS "${MANIFEST}" files)

# Find the prefix from where the program went, less its folder: `--prefix`
# may have put it anywhere.
set(prefix "")
set(tail "/${BINDIR}/tolvane")
string(LENGTH "${tail}" ntail)
foreach(f IN LISTS files)
  string(LENGTH "${f}" n)
  if(n GREATER ntail)
    math(EXPR at "${n} - ${ntail}")
    string(SUBSTRING "${f}" ${at} -1 end)
    if(end STREQUAL tail)
      string(SUBSTRING "${f}" 0 ${at} prefix)
    endif()
  endif()
endforeach()

# A manifest of files none of which is there was most likely made by an
# install with DESTDIR, and this run has another one or none. Removing
# nothing without a word would look like success.
set(nthere 0)
foreach(f IN LISTS files)
  if(EXISTS "${root}${f}" OR IS_SYMLINK "${root}${f}")
    math(EXPR nthere "${nthere} + 1")
  endif()
endforeach()
list(LENGTH files nfiles)
if(nfiles GREATER 0 AND nthere EQUAL 0)
  if(root STREQUAL "")
    set(where "and DESTDIR is not set")
  else()
    set(where "under DESTDIR '${root}'")
  endif()
  message(FATAL_ERROR
    "nothing to remove: none of the ${nfiles} files in ${MANIFEST} is there, "
    "${where}. An install made with DESTDIR is removed with DESTDIR set to "
    "the same folder.")
endif()

string(LENGTH "${prefix}/" nprefix)
set(dirs "")
foreach(f IN LISTS files)
  if(EXISTS "${root}${f}" OR IS_SYMLINK "${root}${f}")
    message(STATUS "Removing: ${root}${f}")
    file(REMOVE "${root}${f}")
    # file(REMOVE) says nothing when it cannot.
    if(EXISTS "${root}${f}" OR IS_SYMLINK "${root}${f}")
      message(FATAL_ERROR "cannot remove ${root}${f}")
    endif()
  else()
    message(STATUS "Not there: ${root}${f}")
  endif()
  if(prefix STREQUAL "")
    continue()
  endif()
  # Note the file's folders, up to the prefix.
  get_filename_component(d "${f}" DIRECTORY)
  while(TRUE)
    string(SUBSTRING "${d}/" 0 ${nprefix} head)
    string(LENGTH "${d}/" nd)
    if(NOT head STREQUAL "${prefix}/" OR nd EQUAL nprefix)
      break()
    endif()
    string(SUBSTRING "${d}/" ${nprefix} -1 rel)
    if("/${rel}" MATCHES "/tolvane/")
      list(APPEND dirs "${d}")
    endif()
    get_filename_component(d "${d}" DIRECTORY)
  endwhile()
endforeach()

# Remove the deepest first, so that a folder that held only folders is
# empty when its turn comes.
list(REMOVE_DUPLICATES dirs)
list(SORT dirs ORDER DESCENDING)
foreach(d IN LISTS dirs)
  if(NOT IS_DIRECTORY "${root}${d}" OR IS_SYMLINK "${root}${d}")
    continue()
  endif()
  file(GLOB left LIST_DIRECTORIES true "${root}${d}/*")
  if(left STREQUAL "")
    message(STATUS "Removing: ${root}${d}/")
    file(REMOVE_RECURSE "${root}${d}")
    if(EXISTS "${root}${d}")
      message(FATAL_ERROR "cannot remove ${root}${d}")
    endif()
  endif()
endforeach()
