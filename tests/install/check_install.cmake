# Installs the build into a fresh PREFIX and checks what arrived there.
#   BUILD_DIR  the build folder      EXPECTED  file listing the expected files
#   PREFIX     where to install      BINDIR, HELP_PAGE  relative to PREFIX
#   VERSION    the project's version
file(REMOVE_RECURSE ${PREFIX})
set(ENV{DESTDIR} "") # straight into PREFIX
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(JOIN installed "\n" installed_text)
file(READ ${EXPECTED} expected_text)
if(NOT "${installed_text}\n" STREQUAL "${expected_text}")
    message(FATAL_ERROR "Installed files:\n${installed_text}\n\nexpected:\n${expected_text}")
endif()

function(expect_output program arguments wanted)
    execute_process(COMMAND ${PREFIX}/${BINDIR}/${program} ${arguments}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${program} ${arguments} failed (${result}): ${errors}")
    endif()
    string(FIND "${output}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${program} ${arguments} printed\n${output}\nwithout\n${wanted}")
    endif()
endfunction()

expect_output(bypasscalc --version "bypasscalc ${VERSION}\n")
expect_output(bypasscalc-batch --version "bypasscalc-batch ${VERSION}\n")
# The installed program looks for its help page in the prefix it runs from.
expect_output(bypasscalc --help "Help page: ${PREFIX}/${HELP_PAGE}\n")
