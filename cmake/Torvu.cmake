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

# An engine made of areas in layers, one area folder a layer, declared bottom
# up. Each layer is an object library of <dir>/<area>/source (and its
# subfolders); it sees its own folder and the folders of the layers declared
# before it, and nothing above, so an include that runs upward does not
# compile. USES names what the area itself takes from outside the engine; a
# layer also takes what the layers below it use, since their headers may
# include it.
function(torvu_engine_layer name dir area)
    cmake_parse_arguments(PARSE_ARGV 3 layer "" "" USES)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/${area}/source/*.cpp)
    set(folder ${dir}/${area}/source)
    set(target ${name}_${area})
    add_library(${target} OBJECT ${sources})
    get_property(below GLOBAL PROPERTY ${name}_LAYER_FOLDERS)
    get_property(below_uses GLOBAL PROPERTY ${name}_LAYER_USES)
    target_include_directories(${target} PRIVATE ${folder} ${below})
    target_link_libraries(${target} PRIVATE ${below_uses} ${layer_USES})
    if(TORVU_SHARED_LIBS)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
    set_property(GLOBAL APPEND PROPERTY ${name}_LAYER_FOLDERS ${folder})
    set_property(GLOBAL APPEND PROPERTY ${name}_LAYER_USES ${layer_USES})
    set_property(GLOBAL APPEND PROPERTY ${name}_LAYERS ${target})
endfunction()

# The engine library made of the objects of every layer declared for it: its
# users see every area.
function(torvu_engine_from_layers name)
    get_property(layers GLOBAL PROPERTY ${name}_LAYERS)
    get_property(folders GLOBAL PROPERTY ${name}_LAYER_FOLDERS)
    set(objects)
    foreach(layer ${layers})
        list(APPEND objects $<TARGET_OBJECTS:${layer}>)
    endforeach()
    add_library(${name} ${TORVU_LIBRARY_KIND} ${objects})
    target_include_directories(${name} PUBLIC ${folders})
endfunction()

# The file name under which the loader finds a library that the program opens
# at its first use instead of linking it (its SONAME, e.g. "libassimp.so.5"),
# from the library file that the link would have used.
function(torvu_library_file_name out library)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed OR NOT dump MATCHES "SONAME +([^ \n]+)")
        message(FATAL_ERROR "cannot read the SONAME of ${library}")
    endif()
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
