# The layers, from the bottom up: each line is a folder, its static library and the folders below
# it whose headers it may include (besides its own). A file belongs to the layer of the longest
# folder its path starts with, so engine/devices is a layer of its own and params/devices is part
# of params. The build links each library against those of the folders it may use
# (CMakeLists.txt), and cmake/CheckLayers.cmake fails on an include of any other folder.
set(FRIZZET_LAYERS
  "math            frizzet_math"
  "params          frizzet_params   math"
  "engine/devices  frizzet_devices  params math"
  "engine          frizzet_engine   engine/devices params math"
  "library         frizzet_library  engine engine/devices params math"
  "plugin          frizzet_plugin   library engine engine/devices params math"
  "vst2            frizzet_vst2     plugin params math"
  "lv2             frizzet_lv2      plugin params math"
  "vst3            frizzet_vst3     plugin params math")

# Headers no other layer may include, though it may use their folder: the format boundaries know
# the plug-in only as a drel::Plugin that drel::createPlugin (plugin/PluginFactory.h) makes.
set(FRIZZET_LAYER_PRIVATE_HEADERS
  "plugin/Frizzet.h")

# frizzet_layer_entry(FOLDER|TARGET NAME OUT_FOLDER OUT_TARGET OUT_USES): the line of a layer.
function(frizzet_layer_entry key name out_folder out_target out_uses)
  foreach(line ${FRIZZET_LAYERS})
    separate_arguments(words UNIX_COMMAND "${line}")
    list(POP_FRONT words folder target)
    if((key STREQUAL "FOLDER" AND folder STREQUAL name) OR (key STREQUAL "TARGET" AND target STREQUAL name))
      set(${out_folder} ${folder} PARENT_SCOPE)
      set(${out_target} ${target} PARENT_SCOPE)
      set(${out_uses} "${words}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no layer ${name} in cmake/Layers.cmake")
endfunction()
