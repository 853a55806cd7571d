# The version is set once, by project(). The programs' --version and the AppStream
# metadata take it from there; the files below are read as they stand in the source tree
# (a manual page, the changelog, the building guide), so they repeat it, and configuring stops
# when one of them says another version.
function(talvora_check_version)
    # File, how many of its lines state it (the changelog's first entry is the newest;
    # the others stay as they were released), and a pattern whose first group is the
    # version stated.
    set(places
        packaging/talvora2html.1 all "\"Talvora to HTML ([^\"]*)\""
        packaging/changelog first "^talvora2html \\(([^)]*)\\)"
        docs/building.md all "talvora2html_([^_]*)_amd64\\.deb"
        docs/building.md all "rpt2html-([^-]*)-windows-x86_64\\.zip")
    while(places)
        list(POP_FRONT places file which pattern)
        set(limit)
        if(which STREQUAL "first")
            set(limit LIMIT_COUNT 1)
        endif()
        file(STRINGS ${PROJECT_SOURCE_DIR}/${file} lines REGEX "${pattern}" ${limit})
        # Checked again whenever the file changes.
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${PROJECT_SOURCE_DIR}/${file})
        if(NOT lines)
            message(FATAL_ERROR "${file} states no version; it should say ${PROJECT_VERSION}")
        endif()
        foreach(line IN LISTS lines)
            string(REGEX MATCH "${pattern}" found "${line}")
            if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
                message(FATAL_ERROR "${file} says version ${CMAKE_MATCH_1}, project() says "
                                    "${PROJECT_VERSION}: make them agree")
            endif()
        endforeach()
    endwhile()
endfunction()
talvora_check_version()
