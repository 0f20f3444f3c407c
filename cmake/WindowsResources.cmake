# karben_windows_resources(TARGET FILE name NAME assembly-name DESCRIPTION text)
# Gives a Windows program its manifest, the project's icon and its version
# resource (cmake/windows/). FILE is the program file's name without ".exe".
function(karben_windows_resources target)
    cmake_parse_arguments(PARSE_ARGV 1 rc "" "FILE;NAME;DESCRIPTION" "")
    set(KARBEN_RC_FILE ${rc_FILE})
    set(KARBEN_RC_NAME ${rc_NAME})
    set(KARBEN_RC_DESCRIPTION ${rc_DESCRIPTION})
    set(KARBEN_RC_ICON ${PROJECT_SOURCE_DIR}/app/icons/karben.ico)
    set(KARBEN_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${rc_FILE}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${KARBEN_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${rc_FILE}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${rc_FILE}.rc)
    # windres does not see the files the script names: a changed manifest or
    # icon must rebuild it.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${rc_FILE}.rc PROPERTIES OBJECT_DEPENDS
                                "${KARBEN_RC_MANIFEST};${KARBEN_RC_ICON}")
endfunction()
