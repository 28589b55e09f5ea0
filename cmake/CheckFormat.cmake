# Fails when a C or C++ source of ours differs from what clang-format makes of it with the
# checked-in .clang-format (the one of Debian 12, clang-format 14: other versions lay some lines
# out differently).
#   cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format not found (Debian's clang-format package)")
endif()

set(patterns "")
foreach(folder params engine library plugin host lv2 tools tests fuzz bench cmake)
  list(APPEND patterns ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${patterns})
list(SORT sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources} WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sources that clang-format lays out differently (clang-format -i FILE):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "format: ${count} files as clang-format has them")
