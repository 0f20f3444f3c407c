cmake_minimum_required(VERSION 3.25)
# Fails when a source includes a header of a floor above its own, or when the
# core or the command line includes Qt. Run at configure time and before each
# build, so a climbing #include stops the build with the two folders named.
#   cmake -DSOURCE_DIR=... -P CheckFloors.cmake

# Each floor and the folders its sources may include besides its own.
set(karben_floor_console "")
set(karben_floor_textconv "")
set(karben_floor_fileio textconv)
set(karben_floor_catalogue fileio textconv)
set(karben_floor_savedata catalogue fileio textconv)
set(karben_floor_document savedata catalogue fileio textconv)
set(karben_floor_cli document savedata catalogue fileio textconv console)
set(karben_floor_editor document savedata catalogue fileio textconv console)
set(karben_floor_app editor document savedata catalogue fileio textconv console)
# Folders whose sources must not include Qt.
set(karben_no_qt console textconv fileio catalogue savedata document cli)
# Every folder a quoted include may name; other names (a sibling header's
# own subfolder, "icons/...") are not floors.
set(karben_floors console textconv fileio catalogue savedata document cli editor app)

set(karben_climbs "")
foreach(floor IN LISTS karben_floors)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${floor}/*.cpp" "${SOURCE_DIR}/${floor}/*.h")
    set(allowed ${floor} ${karben_floor_${floor}})
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
        foreach(line IN LISTS includes)
            if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+)/")
                set(target ${CMAKE_MATCH_1})
                if(target IN_LIST karben_floors AND NOT target IN_LIST allowed)
                    string(APPEND karben_climbs "  ${shown}: ${floor}/ must not include ${target}/ (${line})\n")
                endif()
            elseif(floor IN_LIST karben_no_qt AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|qt[a-z]*)[/>]")
                string(APPEND karben_climbs "  ${shown}: ${floor}/ must not include Qt (${line})\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(karben_climbs)
    message(FATAL_ERROR "Includes that climb a floor (see docs/architecture.md, Floors):\n${karben_climbs}")
endif()
