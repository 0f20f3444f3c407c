# GoogleTest built from Debian's sources (package googletest) with the
# project's own compiler, for cross builds: Debian packages GoogleTest only
# for Linux. Gives the names find_package(GTest) gives.

set(KARBEN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${KARBEN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${KARBEN_GOOGLETEST_SOURCE}; install Debian's googletest package.")
endif()

set(INSTALL_GTEST OFF)
# Only what a test links is built.
add_subdirectory(${KARBEN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

foreach(name gtest gtest_main gmock gmock_main)
    if(TARGET ${name} AND NOT TARGET GTest::${name})
        add_library(GTest::${name} ALIAS ${name})
    endif()
endforeach()
