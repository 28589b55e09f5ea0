# Fails when a C or C++ source of ours differs from what clang-format makes of it with the
# checked-in .clang-format (the one of Debian 12, clang-format 14: other versions lay some lines
# out differently).
#   cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P CheckFormat.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format not found (Debian's clang-format package)")
endif()

# Every layer's folder (cmake/Layers.cmake) and the folders on top of them.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
set(folders tools tests fuzz bench cmake)
foreach(line ${FRIZZET_LAYERS})
  separate_arguments(words UNIX_COMMAND "${line}")
  list(GET words 0 folder)
  list(APPEND folders ${folder})
endforeach()
set(patterns "")
foreach(folder ${folders})
  list(APPEND patterns ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.c)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${patterns})
list(REMOVE_DUPLICATES sources)
list(SORT sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources} WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status ERROR_VARIABLE report)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "sources that clang-format lays out differently (clang-format -i FILE):\n${report}")
endif()
list(LENGTH sources count)
message(STATUS "format: ${count} files as clang-format has them")
