# Warnings and sanitizers shared by every target of the project.
add_library(tolvane_options INTERFACE)
# -Wconversion stays off: over this tree it finds no fault, only narrowings the code means
# (fixture bytes, random numbers), which casts would only hide.
target_compile_options(tolvane_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(TOLVANE_WERROR)
    target_compile_options(tolvane_options INTERFACE -Werror)
endif()

if(TOLVANE_SANITIZE)
    set(TOLVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                                -fno-omit-frame-pointer)
    add_compile_options(${TOLVANE_SANITIZER_FLAGS})
    add_link_options(${TOLVANE_SANITIZER_FLAGS})
endif()

# Folder of the real map files used by the tests and benchmarks that read real maps; they
# skip themselves when it is absent. TOLVANE_MAPS_DIR in the environment overrides it.
set(TOLVANE_SHARED_MAPS_DIR "${PROJECT_SOURCE_DIR}/../shared/maps"
    CACHE PATH "Folder of real map files for tests and benchmarks")

# Debian's hardening, as dpkg-buildflags gives it to every package of the distribution (with
# every feature on, so that symbols are bound at load time too): fortified C library calls,
# strong stack protection, format checks, a read-only relocation table. The build type keeps
# its own optimisation and debug flags. Only in optimised builds (fortification needs the
# optimiser) without the sanitizers, which check more themselves.
option(TOLVANE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(TOLVANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(TOLVANE_HARDENING AND NOT TOLVANE_SANITIZE AND NOT TOLVANE_FUZZ AND TOLVANE_DPKG_BUILDFLAGS
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${TOLVANE_DPKG_BUILDFLAGS} --get ${variable}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        if(variable STREQUAL LDFLAGS)
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
    endforeach()
endif()
