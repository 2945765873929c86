# Fails when any C++ file of the project differs from what clang-format makes of it.
file(GLOB_RECURSE files
    ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/sim/*.cpp ${ROOT}/sim/*.h
    ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cc ${ROOT}/fuzz/*.cpp ${ROOT}/bench/*.cpp ${ROOT}/bench/*.c)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "clang-format differences (run: clang-format -i <file>):\n${err}")
endif()
