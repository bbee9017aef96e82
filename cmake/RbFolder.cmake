# rb_folder_library(<target> LIBS <libs...>)
# A static library of every .cpp in the current folder; an interface library
# while the folder has no sources yet, so dependants can already name it.
function(rb_folder_library target)
    cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(_src)
        add_library(${target} STATIC ${_src})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${L_LIBS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${L_LIBS})
    endif()
endfunction()

# rb_folder_tests(<prefix> LIBS <libs...>)
# Registers every tst_*.cpp of the current folder as a QtTest case named
# <prefix>_<file name>.
function(rb_folder_tests prefix)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(_t IN LISTS _tests)
        get_filename_component(_n ${_t} NAME_WE)
        rb_add_qtest(${prefix}_${_n} SOURCES ${_t} LIBS ${T_LIBS})
    endforeach()
endfunction()
