cmake_minimum_required(VERSION 3.25)
# Installs the build into a temporary folder and checks what a desktop finds
# there: the program answers --version, the desktop entry and the AppStream
# metainfo pass their validators, every icon size is in place.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=... -P CheckInstall.cmake

set(destdir ${WORK_DIR}/destdir)
set(prefix /usr)
file(REMOVE_RECURSE ${destdir})

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Failed (${rc}): ${ARGN}\n${out}\n${err}")
    endif()
    set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(ENV{DESTDIR} ${destdir})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component Unspecified)
set(root ${destdir}${prefix})

run(${root}/bin/karben_editor --version)
if(NOT run_output MATCHES "^karben_editor [0-9]+\\.[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "The installed program answered --version with: ${run_output}")
endif()

run(${root}/bin/karben_save --version)
if(NOT run_output MATCHES "^karben_save [0-9]+\\.[0-9]+\\.[0-9]+")
    message(FATAL_ERROR "The installed command line answered --version with: ${run_output}")
endif()

set(id org.karben.SaveEditor)
run(${DESKTOP_FILE_VALIDATE} ${root}/share/applications/${id}.desktop)
run(${APPSTREAMCLI} validate --no-net --explain ${root}/share/metainfo/${id}.metainfo.xml)

foreach(size 16 24 32 48 64 128 256)
    if(NOT EXISTS ${root}/share/icons/hicolor/${size}x${size}/apps/${id}.png)
        message(FATAL_ERROR "No ${size}x${size} icon installed")
    endif()
endforeach()
if(NOT EXISTS ${root}/share/icons/hicolor/scalable/apps/${id}.svg)
    message(FATAL_ERROR "No scalable icon installed")
endif()
message(STATUS "Installed and checked in ${destdir}")

# The Debian package holds the same files and names the Qt it needs.
if(DEFINED CPACK_CONFIG)
    set(package_dir ${WORK_DIR}/package)
    file(REMOVE_RECURSE ${package_dir})
    file(MAKE_DIRECTORY ${package_dir})
    unset(ENV{DESTDIR})
    run(cpack --config ${CPACK_CONFIG} -G DEB -B ${package_dir})
    file(GLOB debs ${package_dir}/*.deb)
    list(LENGTH debs count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "cpack made ${count} packages in ${package_dir}")
    endif()
    run(dpkg-deb --contents ${debs})
    foreach(path ./usr/bin/karben_editor ./usr/bin/karben_save ./usr/share/applications/${id}.desktop ./usr/share/metainfo/${id}.metainfo.xml
                 ./usr/share/icons/hicolor/256x256/apps/${id}.png)
        string(FIND "${run_output}" "${path}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "The package lacks ${path}:\n${run_output}")
        endif()
    endforeach()
    run(dpkg-deb --field ${debs} Depends)
    if(NOT run_output MATCHES "libqt6widgets6" OR NOT run_output MATCHES "qt6-qpa-plugins")
        message(FATAL_ERROR "The package does not depend on Qt's widgets and platform plugins: ${run_output}")
    endif()
    message(STATUS "Package ${debs}")
endif()
