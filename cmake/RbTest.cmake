# rb_add_qtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds one QtTest executable and registers it with CTest, run offscreen under
# Brazilian Portuguese settings so number and date texts are stable.
function(rb_add_qtest name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        RB_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RB_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 600)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;TZ=America/Sao_Paulo;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;ATRIO_ROLE_PASSWORD=TESTROLEPASSWORD0000000000001;ATRIO_PDV_PASSWORD=testpdvpassword1")
endfunction()
