# Shared compile options. No -ffast-math: the output guard must still see NaN.
find_package(Threads REQUIRED)

add_library(frizzet_options INTERFACE)
target_compile_options(frizzet_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)

if(FRIZZET_SANITIZE)
  target_compile_options(frizzet_options INTERFACE -fsanitize=${FRIZZET_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(frizzet_options INTERFACE -fsanitize=${FRIZZET_SANITIZE})
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7)")
  # Hard-float ABI with NEON, as on the small boards the plug-in targets.
  target_compile_options(frizzet_options INTERFACE -march=armv7-a -mfpu=neon -mfloat-abi=hard)
endif()
