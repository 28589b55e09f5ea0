# Checks the built LV2 bundle: the ports of both plug-ins, as the generator wrote them, are the
# checked-in lists (a port never moves or is renamed by accident), and its Turtle files pass
# lv2_validate, given the description of the MOD terms the bundle uses besides the installed
# vocabularies.
#   cmake -DBUNDLE=.../Frizzet.lv2 -DPORTS=generated-list -DCHECKED=lv2/ports.txt
#         -DPERFORM_PORTS=generated-list -DPERFORM_CHECKED=lv2/perform-ports.txt -DVALIDATE=lv2_validate
#         -DVOCABULARY=tests/lv2-tools/mod-vocabulary.ttl -P CheckLv2Bundle.cmake

foreach(required BUNDLE PORTS CHECKED PERFORM_PORTS PERFORM_CHECKED VALIDATE VOCABULARY)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not set")
  endif()
endforeach()

# The ports of a plug-in as the generator wrote them against its checked-in list.
function(compare_port_lists GENERATED CHECKED_LIST)
  file(STRINGS ${GENERATED} generated)
  file(STRINGS ${CHECKED_LIST} checked)
  list(LENGTH generated generatedCount)
  list(LENGTH checked checkedCount)
  if(NOT generatedCount EQUAL checkedCount)
    message(FATAL_ERROR "the bundle has ${generatedCount} ports, ${CHECKED_LIST} lists ${checkedCount}")
  endif()
  math(EXPR last "${checkedCount} - 1")
  foreach(i RANGE ${last})
    list(GET generated ${i} have)
    list(GET checked ${i} want)
    if(NOT have STREQUAL want)
      message(FATAL_ERROR "port list differs from ${CHECKED_LIST}: the bundle has '${have}' where the list has '${want}'")
    endif()
  endforeach()
  message(STATUS "${checkedCount} ports as listed in ${CHECKED_LIST}")
endfunction()
compare_port_lists(${PORTS} ${CHECKED})
compare_port_lists(${PERFORM_PORTS} ${PERFORM_CHECKED})

foreach(file Frizzet.so manifest.ttl frizzet.ttl presets.ttl)
  if(NOT EXISTS ${BUNDLE}/${file})
    message(FATAL_ERROR "the bundle has no ${file}")
  endif()
endforeach()
execute_process(COMMAND ${VALIDATE} ${VOCABULARY} ${BUNDLE}/manifest.ttl ${BUNDLE}/frizzet.ttl ${BUNDLE}/presets.ttl
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT "${output}${errors}" MATCHES "Found 0 errors")
  message(FATAL_ERROR "lv2_validate (with sord_validate from Debian's sordi) failed:\n${output}${errors}")
endif()
message(STATUS "lv2_validate: no errors")
