# Warnings and sanitizers shared by every target of the project.
add_library(tolvane_options INTERFACE)
target_compile_options(tolvane_options INTERFACE -Wall -Wextra -Wpedantic)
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
