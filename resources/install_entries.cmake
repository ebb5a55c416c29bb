# Run by `cmake --install` (and by the package build): writes the desktop entry and the
# thumbnailer entry with the absolute path each program is installed at, then installs them.
# A desktop session or a thumbnail service started by D-Bus may not have the install's bin
# folder on its PATH (~/.local/bin is added only at the next login), so a bare command name
# would not be found. The prefix is known only now: `cmake --install --prefix` overrides the
# one configured.
#
# Set by the caller: TOLVANE_DESKTOP_TEMPLATE and TOLVANE_THUMBNAILER_TEMPLATE (the templates,
# the first translated by the build), TOLVANE_ENTRIES_WORK_DIR (a folder of the build tree to
# write them in), TOLVANE_BINDIR and TOLVANE_DATADIR (as
# GNUInstallDirs gives them, relative to the prefix or absolute).

# A program's path as one argument of an entry's Exec key: quoted when it holds a character
# the entry format reserves, then escaped as every string value is.
function(tolvane_exec_argument path out)
    set(argument "${path}")
    if(argument MATCHES "[] \t\"'\\\\<>~|&;$*?#`()[]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" argument "${argument}")
        set(argument "\"${argument}\"")
    endif()
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "%" "%%" argument "${argument}")
    set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# A path as a plain string value of an entry.
function(tolvane_string_value path out)
    string(REPLACE "\\" "\\\\" value "${path}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(dir TOLVANE_BINDIR TOLVANE_DATADIR)
    cmake_path(ABSOLUTE_PATH ${dir} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
               OUTPUT_VARIABLE ${dir}_ABSOLUTE)
endforeach()
if(TOLVANE_BINDIR_ABSOLUTE MATCHES "[\r\n]")
    message(FATAL_ERROR "The programs' folder holds a line break, which a desktop entry "
                        "cannot name: ${TOLVANE_BINDIR_ABSOLUTE}")
endif()

# One work folder per destination, so that two installs at once do not share the files.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work_dir "${TOLVANE_ENTRIES_WORK_DIR}/${destination}")

foreach(entry IN ITEMS "${TOLVANE_DESKTOP_TEMPLATE}|tolvane|applications"
                       "${TOLVANE_THUMBNAILER_TEMPLATE}|tolvane-thumbnailer|thumbnailers")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 template)
    cmake_path(GET template STEM LAST_ONLY file)
    list(GET entry 1 program)
    list(GET entry 2 folder)
    set(program_path "${TOLVANE_BINDIR_ABSOLUTE}/${program}")
    tolvane_exec_argument("${program_path}" TOLVANE_EXEC)
    tolvane_string_value("${program_path}" TOLVANE_TRY_EXEC)
    configure_file("${template}" "${work_dir}/${file}" @ONLY)
    file(INSTALL "${work_dir}/${file}" DESTINATION "${TOLVANE_DATADIR_ABSOLUTE}/${folder}"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
