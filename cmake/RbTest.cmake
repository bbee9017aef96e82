# What every test runs under: offscreen, no regional settings of its own (a
# test that needs pt_BR sets it), the sanitizers' options and the
# installation's password settings.
set(RB_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;TZ=America/Sao_Paulo;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1;ATRIO_ROLE_PASSWORD=TESTROLEPASSWORD0000000000001;ATRIO_PDV_PASSWORD=testpdvpassword1")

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
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${RB_TEST_ENVIRONMENT}")
endfunction()

# rb_add_bench_test(<name> FIGURE <regex> COMMAND <program> <args...>
#                   [FIXTURES <fixtures needed...>] [ENVIRONMENT <VAR=value...>])
# Runs a benchmark at a small size as a test labelled "bench", so that it
# cannot rot: it must finish and print the figure `regex` matches. No time is
# judged.
function(rb_add_bench_test name)
    cmake_parse_arguments(T "" "FIGURE" "COMMAND;FIXTURES;ENVIRONMENT" ${ARGN})
    add_test(NAME ${name} COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/run_bench.sh "${T_FIGURE}" ${T_COMMAND})
    set_tests_properties(${name} PROPERTIES LABELS bench TIMEOUT 600
        ENVIRONMENT "${RB_TEST_ENVIRONMENT};${T_ENVIRONMENT}")
    if(T_FIXTURES)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
    endif()
endfunction()
