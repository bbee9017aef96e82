# Runs tools/build-qoci-plugin without a usable Instant Client: each run must
# fail, say which part is missing, and leave no build folder behind.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/empty" "${WORK}/sdk-only/sdk/include")
file(TOUCH "${WORK}/sdk-only/sdk/include/oci.h")

function(expect_refusal name expected)
    execute_process(COMMAND "${SCRIPT}" ${ARGN} --out "${WORK}/out"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc EQUAL 0)
        message(FATAL_ERROR "${name}: the script succeeded\n${out}${err}")
    endif()
    string(FIND "${err}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${name}: expected \"${expected}\" in the message, got:\n${err}")
    endif()
    if(EXISTS "${WORK}/out")
        message(FATAL_ERROR "${name}: the script created its build folder before refusing")
    endif()
endfunction()

expect_refusal("no Instant Client" "no Oracle Instant Client given")
expect_refusal("missing folder" "${WORK}/nowhere does not exist" --instant-client "${WORK}/nowhere")
expect_refusal("folder without the SDK" "oci.h not found in ${WORK}/empty/sdk/include" --instant-client "${WORK}/empty")
expect_refusal("SDK without the client library" "libclntsh.so not found in ${WORK}/sdk-only" --instant-client "${WORK}/sdk-only")
