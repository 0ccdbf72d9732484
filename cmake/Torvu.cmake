# One library per engine (static, or shared in the test build): every source file of <dir>/source (and of its
# subfolders) goes into it. New classes only have to be dropped into the folder.
function(torvu_engine name dir)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/source/*.cpp)
    if(NOT sources)
        # An engine whose first class is still to come.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}Empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} ${TORVU_LIBRARY_KIND} ${sources})
    target_include_directories(${name} PUBLIC ${dir}/source)
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per test file under tests/<engine>/, so that one failing
# file does not hide the others and ctest reports each file on its own line.
function(torvu_tests engine)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${engine}/*Test.cpp)
    foreach(test_source ${tests})
        get_filename_component(test_name ${test_source} NAME_WE)
        set(target ${engine}_${test_name})
        add_executable(${target} ${test_source})
        target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
        # Fixtures shared by the test programs of every engine.
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
        add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endforeach()
endfunction()

# An engine made of areas: every <dir>/<area>/source folder (and its
# subfolders) goes into the one library, and each area's source folder is an
# include folder. A new area only has to be created.
function(torvu_engine_areas name dir)
    file(GLOB area_sources LIST_DIRECTORIES true CONFIGURE_DEPENDS ${dir}/*/source)
    set(sources)
    set(includes)
    foreach(area_source ${area_sources})
        if(IS_DIRECTORY ${area_source})
            file(GLOB_RECURSE area_files CONFIGURE_DEPENDS ${area_source}/*.cpp)
            list(APPEND sources ${area_files})
            list(APPEND includes ${area_source})
        endif()
    endforeach()
    add_library(${name} ${TORVU_LIBRARY_KIND} ${sources})
    target_include_directories(${name} PUBLIC ${includes})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
