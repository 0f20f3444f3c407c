# Test programs of a Windows cross build run under Wine with the Korean
# locale, so the ANSI code page is 949 as on the players' systems.
#
# Each program is one CTest test: listing its cases at build time, as
# gtest_discover_tests does, would start Wine for every program on every
# build. GoogleTest's own output names the cases that fail.

set(KARBEN_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the Windows tests run in")
set(KARBEN_WINE_LOCALE ko_KR.UTF-8 CACHE STRING "Unix locale Wine takes its code pages from")

# Windows refuses to write a read-only file to everyone, administrators
# included. Wine keeps that attribute in the Unix permission bits, which root
# overrides; without the override root sees files under Wine as Windows does.
set(KARBEN_WINE_RUNNER "")
execute_process(COMMAND id -u OUTPUT_VARIABLE KARBEN_UID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(KARBEN_UID STREQUAL "0")
    find_program(KARBEN_SETPRIV setpriv REQUIRED)
    set(KARBEN_WINE_RUNNER ${KARBEN_SETPRIV} --bounding-set=-dac_override,-dac_read_search)
endif()

# Quiet, and no prompts for Wine's Mono and Gecko: the tests are console programs.
set(KARBEN_WINE_ENVIRONMENT
    WINEPREFIX=${KARBEN_WINEPREFIX}
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    LC_ALL=${KARBEN_WINE_LOCALE}
)

function(karben_add_wine_test target)
    add_test(NAME ${target}
             COMMAND ${KARBEN_WINE_RUNNER} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}> ${ARGN})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${KARBEN_WINE_ENVIRONMENT}" TIMEOUT 300)
endfunction()
