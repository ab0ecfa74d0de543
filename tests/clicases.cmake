# tolvane_clicases(OUT FILE...): sets OUT to the names of the command-line
# cases that the topic files FILE... define, in their order.
#
# A case is a shell function whose line begins "case_NAME()", NAME in
# lowercase letters and digits; CTest runs it as cli.NAME. A function that
# runs only inside a case, as the ns_NAME ones that devns runs in a /dev of
# its own, has another prefix, and is no case of its own. Any other line
# that begins with case_, indented or not, or a case defined twice, stops
# the configuration: that case would not run, and nothing else would say so.
#
# Run as a script, cmake -DTOPICS=DIR -P clicases.cmake prints the names of
# the cases of DIR/*.sh, a line each, for the test of this rule.
function(tolvane_clicases out)
  set(names)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} lines REGEX "^[ \t]*case_")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*case_")
        # The rest of a line that held a ';', which splits a CMake list.
        continue()
      endif()
      if(NOT line MATCHES "^case_([a-z0-9]+)\\(\\)")
        message(FATAL_ERROR "${file}: '${line}' begins with case_ but defines "
                "no case: a case is case_NAME() at the start of a line, NAME "
                "in lowercase letters and digits")
      endif()
      set(name ${CMAKE_MATCH_1})
      list(FIND names ${name} seen)
      if(NOT seen EQUAL -1)
        message(FATAL_ERROR "${file}: case_${name} is defined twice")
      endif()
      list(APPEND names ${name})
    endforeach()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(GLOB topics ${TOPICS}/*.sh)
  tolvane_clicases(names ${topics})
  list(JOIN names "\n" text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endif()
