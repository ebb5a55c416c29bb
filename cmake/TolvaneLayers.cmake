# The layers, enforced by the compiler: a library's sources find on their include path only the
# folders of their own layer and of the layers below it (docs/developer-guide.md, "Layers"), so
# that an include pointing up the line fails to compile.
#
# Each layer's folders, its own first.
set(TOLVANE_LAYER_platform platform)
set(TOLVANE_LAYER_compress compress ${TOLVANE_LAYER_platform})
set(TOLVANE_LAYER_archive archive ${TOLVANE_LAYER_compress})
set(TOLVANE_LAYER_mapinfo mapinfo ${TOLVANE_LAYER_archive})
set(TOLVANE_LAYER_catalogue catalogue ${TOLVANE_LAYER_mapinfo})
set(TOLVANE_LAYER_play play ${TOLVANE_LAYER_platform})
# What is shown and how, with no window: the window, the CLI and the thumbnailer share it.
set(TOLVANE_LAYER_presentation presentation ${TOLVANE_LAYER_play} ${TOLVANE_LAYER_catalogue})
# "shell/" is shell/ without its subfolder qt/, the Qt window, which is a layer above it.
set(TOLVANE_LAYER_shell shell/ cmdline ${TOLVANE_LAYER_presentation})
set(TOLVANE_LAYER_gui shell ${TOLVANE_LAYER_presentation})
set(TOLVANE_LAYER_cmdline cmdline ${TOLVANE_LAYER_platform})
# The programs stand on what is shown, never on the shell or the window.
set(TOLVANE_LAYER_cli cli cmdline ${TOLVANE_LAYER_presentation})
set(TOLVANE_LAYER_thumbnailer thumbnailer cmdline ${TOLVANE_LAYER_presentation})

# tolvane_layer(TARGET LAYER): TARGET's sources see the folders of LAYER. They are linked into
# a folder of the build tree, layers/TARGET/, which is the target's one include folder of the
# source tree.
function(tolvane_layer target layer)
    if(NOT DEFINED TOLVANE_LAYER_${layer})
        message(FATAL_ERROR "tolvane_layer: no layer '${layer}'")
    endif()
    set(view ${PROJECT_BINARY_DIR}/layers/${target})
    file(MAKE_DIRECTORY ${view})
    foreach(folder IN LISTS TOLVANE_LAYER_${layer})
        if(folder MATCHES "^(.*)/$")
            # The folder's own headers, without its subfolders.
            set(folder ${CMAKE_MATCH_1})
            file(MAKE_DIRECTORY ${view}/${folder})
            file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
            foreach(header IN LISTS headers)
                get_filename_component(name ${header} NAME)
                file(CREATE_LINK ${header} ${view}/${folder}/${name} SYMBOLIC)
            endforeach()
        else()
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PRIVATE ${view})
endfunction()

# What tests/, bench/ and fuzz/ build sees the whole source tree (they may include any layer).
add_library(tolvane_source_tree INTERFACE)
target_include_directories(tolvane_source_tree INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(tolvane_source_tree INTERFACE tolvane_options)
