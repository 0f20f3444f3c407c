cmake_minimum_required(VERSION 3.25)
# The floor check on a small tree of its own: one clean file passes; a
# savedata/ source that includes editor/, a document/ source that includes
# cli/ and a fileio/ header that includes Qt stop it, each named with its two
# folders.
#   cmake -DCHECK=<CheckFloors.cmake> -DWORK_DIR=... -P CheckFloorsRefuses.cmake

function(run_check tree result output)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
    set(${result} ${rc} PARENT_SCOPE)
    set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/savedata/Clean.cpp "#include \"savedata/Clean.h\"\n#include \"fileio/Status.h\"\n#include <vector>\n")
file(WRITE ${WORK_DIR}/document/Document.cpp "#include \"savedata/Clean.h\"\n#include \"catalogue/Table.h\"\n")
file(WRITE ${WORK_DIR}/editor/Window.cpp
     "#include \"savedata/Clean.h\"\n#include \"document/Document.h\"\n#include <QWidget>\n")
run_check(${WORK_DIR} rc out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "A tree whose includes go only down was refused:\n${out}")
endif()

file(WRITE ${WORK_DIR}/savedata/Climbs.cpp "  #  include \"editor/Window.h\"\n")
file(WRITE ${WORK_DIR}/document/Climbs.cpp "#include \"cli/Report.h\"\n")
file(WRITE ${WORK_DIR}/fileio/Qt.h "#include <QtCore/QString>\n")
run_check(${WORK_DIR} rc out)
if(rc EQUAL 0)
    message(FATAL_ERROR "Includes that climb a floor were let through.")
endif()
foreach(expected "savedata/Climbs.cpp: savedata/ must not include editor/"
                 "document/Climbs.cpp: document/ must not include cli/" "fileio/Qt.h: fileio/ must not include Qt")
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The refusal does not say \"${expected}\":\n${out}")
    endif()
endforeach()
