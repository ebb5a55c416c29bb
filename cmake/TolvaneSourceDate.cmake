# TOLVANE_SOURCE_DATE_EPOCH: the time that the files made from the sources carry (the package's
# files, its changelog entry, the manual pages), in seconds since 1970: SOURCE_DATE_EPOCH when
# set, as every reproducible build takes it, else the time of the commit built, never the time
# of the build, so that two builds of one commit give the same bytes. Outside a git checkout,
# the time of the top CMakeLists.txt.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TOLVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    unset(TOLVANE_SOURCE_DATE_EPOCH)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE TOLVANE_SOURCE_DATE_EPOCH
                        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT TOLVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
        file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt TOLVANE_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
endif()
if(NOT TOLVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${TOLVANE_SOURCE_DATE_EPOCH}")
endif()
# string(TIMESTAMP) gives that time from here on, as cpack does when it writes the archives.
set(ENV{SOURCE_DATE_EPOCH} ${TOLVANE_SOURCE_DATE_EPOCH})
