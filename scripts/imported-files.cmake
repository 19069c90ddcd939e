# Given to the configure as CMAKE_PROJECT_INCLUDE: once the whole tree is read, writes the files
# of every imported target in sight of the top directory to imported-files.txt in the build
# tree, one "target<TAB>path" a line, for scripts/check-deps. Those include the files that a
# package's configuration only checks for, such as its programs.
get_property(tarvola_imported_files_deferred GLOBAL PROPERTY TARVOLA_IMPORTED_FILES_DEFERRED)
if(NOT tarvola_imported_files_deferred)
    set_property(GLOBAL PROPERTY TARVOLA_IMPORTED_FILES_DEFERRED TRUE)

    function(tarvola_write_imported_files)
        set(lines "")
        set(dirs "${CMAKE_SOURCE_DIR}")
        while(dirs)
            list(POP_FRONT dirs dir)
            get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
            list(APPEND dirs ${subdirs})
            get_property(targets DIRECTORY "${dir}" PROPERTY IMPORTED_TARGETS)
            foreach(target IN LISTS targets)
                # A subdirectory's own targets are out of sight here; what of them the build
                # uses, scripts/check-deps finds in the targets' link lines and include paths.
                if(NOT TARGET ${target})
                    continue()
                endif()
                set(properties INTERFACE_INCLUDE_DIRECTORIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                               INTERFACE_LINK_LIBRARIES INTERFACE_LINK_DIRECTORIES
                               IMPORTED_LOCATION IMPORTED_IMPLIB IMPORTED_OBJECTS)
                get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
                if(configs)
                    foreach(config IN LISTS configs)
                        string(TOUPPER "${config}" config)
                        list(APPEND properties IMPORTED_LOCATION_${config}
                             IMPORTED_IMPLIB_${config} IMPORTED_OBJECTS_${config})
                    endforeach()
                endif()
                foreach(property IN LISTS properties)
                    get_target_property(values ${target} ${property})
                    if(NOT values)
                        continue()
                    endif()
                    foreach(value IN LISTS values)
                        # Generator expressions name targets or flags, not files.
                        if(IS_ABSOLUTE "${value}" AND NOT value MATCHES "\\$<")
                            string(APPEND lines "${target}\t${value}\n")
                        endif()
                    endforeach()
                endforeach()
            endforeach()
        endwhile()
        file(WRITE "${CMAKE_BINARY_DIR}/imported-files.txt" "${lines}")
    endfunction()

    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tarvola_write_imported_files)
endif()
