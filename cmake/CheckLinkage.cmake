# Checks the built plug-in's dynamic section: VSTPluginMain is its only defined dynamic symbol,
# and it needs no libraries beyond the C++ and C runtimes, libm, pthreads, libdl and the loader
# (plus the sanitizer runtimes in sanitizer builds).
#   cmake -DPLUGIN=Frizzet.so -DREADELF=readelf [-DSANITIZE=address,undefined] -P CheckLinkage.cmake

foreach(required PLUGIN READELF)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

execute_process(COMMAND ${READELF} --wide --dyn-syms ${PLUGIN}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} --dyn-syms ${PLUGIN} failed")
endif()

# Lines look like "  12: 0000000000001234   345 FUNC    GLOBAL DEFAULT   11 VSTPluginMain";
# undefined symbols have UND in the section column. Local entries (the section symbols some
# linkers add for ARM) are not visible to other objects.
string(REPLACE "\n" ";" symbolLines "${symbols}")
set(defined "")
foreach(line IN LISTS symbolLines)
  if(line MATCHES "^ *[0-9]+: +[0-9a-f]+ +[0-9a-fx]+ +[A-Z_]+ +([A-Z_]+) +[A-Z_]+ +([A-Z]+|[0-9]+) +([^ ]+)$")
    if(NOT CMAKE_MATCH_1 STREQUAL "LOCAL" AND NOT CMAKE_MATCH_2 STREQUAL "UND")
      list(APPEND defined "${CMAKE_MATCH_3}")
    endif()
  endif()
endforeach()
if(NOT defined STREQUAL "VSTPluginMain")
  message(FATAL_ERROR "defined dynamic symbols of ${PLUGIN}: '${defined}', expected only VSTPluginMain")
endif()

execute_process(COMMAND ${READELF} --dynamic ${PLUGIN}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} --dynamic ${PLUGIN} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" neededEntries "${dynamic}")
set(allowed "^(libstdc\\+\\+\\.so\\.6|libm\\.so\\.6|libc\\.so\\.6|libpthread\\.so\\.0|libdl\\.so\\.2|ld-linux[-a-z0-9_]*\\.so\\.[0-9])$")
if(SANITIZE)
  set(allowedSanitizers "^(libasan|libubsan|libtsan)\\.so\\.[0-9]+$")
endif()
set(neededLibraries "")
foreach(entry IN LISTS neededEntries)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
  list(APPEND neededLibraries "${library}")
  if(library MATCHES "${allowed}")
    continue()
  endif()
  if(allowedSanitizers AND library MATCHES "${allowedSanitizers}")
    continue()
  endif()
  message(FATAL_ERROR "${PLUGIN} needs ${library}, which the plug-in must not link")
endforeach()
if(NOT neededEntries)
  message(FATAL_ERROR "no NEEDED entries found in ${PLUGIN}")
endif()
list(JOIN neededLibraries ", " neededText)
message(STATUS "${PLUGIN}: exports only VSTPluginMain; needs ${neededText}")
