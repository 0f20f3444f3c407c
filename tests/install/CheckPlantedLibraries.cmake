cmake_minimum_required(VERSION 3.25)
# Started in a folder that holds libraries of the same names (a game folder
# anyone could have put files in), the programs load the system's own: a
# library found there would run its code in the editor.
#   cmake -DWORK_DIR=... -DPROGRAMS="a;b" -P CheckPlantedLibraries.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(library libstdc++.so.6 libgcc_s.so.1 libc.so.6 libm.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6)
    # Not a library at all: the loader refuses to start a program that finds it.
    file(WRITE ${WORK_DIR}/${library} "planted")
endforeach()

foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${program} --version WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${program}, started in a folder with planted libraries, failed (${rc}):\n${out}\n${err}")
    endif()
endforeach()
