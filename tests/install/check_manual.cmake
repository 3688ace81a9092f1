# Every option that a program's --help lists has its entry under OPTIONS in
# the program's manual page, and the page has no entry for an option the
# program no longer takes; the page says what the exit status means.
#   PROGRAM  the built program      PAGE  its manual page source
execute_process(COMMAND ${PROGRAM} --help
    RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${errors}")
endif()
# The option table of --help: lines that start with two blanks and the option.
string(REGEX MATCHALL "\n  --[a-z][a-z-]*" help_lines "${help}")
set(help_options)
foreach(line IN LISTS help_lines)
    string(REGEX REPLACE "^\n  " "" option "${line}")
    list(APPEND help_options ${option})
endforeach()
if(NOT help_options)
    message(FATAL_ERROR "${PROGRAM} --help lists no options:\n${help}")
endif()

file(READ ${PAGE} page)
string(FIND "${page}" "\n.SH OPTIONS\n" options_at)
string(FIND "${page}" "\n.SH EXIT STATUS\n" status_at)
if(options_at EQUAL -1 OR status_at EQUAL -1 OR status_at LESS options_at)
    message(FATAL_ERROR "${PAGE} needs an OPTIONS section followed by EXIT STATUS")
endif()
math(EXPR options_length "${status_at} - ${options_at}")
string(SUBSTRING "${page}" ${options_at} ${options_length} options_section)
# An entry: .TP, then the option in bold (\-\- in the page's source).
# A hyphen inside the name is "\-" too: --points-per-decade is
# \-\-points\-per\-decade.
string(REGEX MATCHALL "\n\\.TP\n\\.B[IR]? \\\\-\\\\-[a-z](\\\\-|[a-z])*" entries "${options_section}")
set(page_options)
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^.*\\.B[IR]? \\\\-\\\\-" "--" option "${entry}")
    string(REPLACE "\\-" "-" option "${option}")
    list(APPEND page_options ${option})
endforeach()

set(missing ${help_options})
list(REMOVE_ITEM missing ${page_options})
set(stale ${page_options})
list(REMOVE_ITEM stale ${help_options})
if(missing OR stale)
    message(FATAL_ERROR "${PAGE} against ${PROGRAM} --help:\n"
        "  options without an entry: ${missing}\n"
        "  entries for options --help does not list: ${stale}")
endif()
