# A manual page made from a program's --help by help2man, compressed as
# Debian keeps them. help2man takes the English "Usage:" line for the
# synopsis but leaves the Korean "사용법:" line in the description, where
# groff would run it into the text after it: it gets a line of its own.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DOUTPUT=<page>.1 -P ManPage.cmake

execute_process(COMMAND ${HELP2MAN} --locale=C.UTF-8 --no-info --section=1 "--name=${NAME}" --output=${OUTPUT}
                        ${PROGRAM}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${err}")
endif()
file(READ ${OUTPUT} page)
string(REGEX REPLACE "\n(사용법: [^\n]*)\n" "\n\\1\n.br\n" page "${page}")
if(NOT page MATCHES "\n사용법: [^\n]*\n\\.br\n")
    message(FATAL_ERROR "${PROGRAM} --help has no line starting with 사용법:")
endif()
file(WRITE ${OUTPUT} "${page}")
execute_process(COMMAND gzip -n -9 -f ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${OUTPUT}")
endif()
