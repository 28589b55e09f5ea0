# Shared compile options. No -ffast-math: the output guard must still see NaN.
find_package(Threads REQUIRED)

add_library(frizzet_options INTERFACE)
target_compile_options(frizzet_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wno-unused-parameter)
# CI builds our own code with warnings as errors (the libraries we build from source, GoogleTest,
# keep their own flags).
option(FRIZZET_WARNINGS_AS_ERRORS "Treat compiler warnings in our own code as errors" OFF)
if(FRIZZET_WARNINGS_AS_ERRORS)
  target_compile_options(frizzet_options INTERFACE -Werror)
  # GCC 12's flow-based bounds warnings misfire on inlined std::string code (concatenations in
  # tests at -O2 and above, more so under the sanitizers); they stay warnings.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(frizzet_options INTERFACE -Wno-error=array-bounds -Wno-error=stringop-overflow
                                                     -Wno-error=stringop-overread -Wno-error=restrict)
  endif()
endif()
# No fused multiply-adds: GCC fuses them on aarch64 by default, and whether a multiply and an add
# are fused depends on how the code is arranged, so the same arithmetic written elsewhere would
# round differently. Every build computes each operation on its own.
target_compile_options(frizzet_options INTERFACE -ffp-contract=off)

if(FRIZZET_SANITIZE)
  target_compile_options(frizzet_options INTERFACE -fsanitize=${FRIZZET_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(frizzet_options INTERFACE -fsanitize=${FRIZZET_SANITIZE})
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(arm|armv7)")
  # Hard-float ABI with NEON, as on the small boards the plug-in targets.
  target_compile_options(frizzet_options INTERFACE -march=armv7-a -mfpu=neon -mfloat-abi=hard)
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 64-bit file offsets and inode numbers in the 32-bit build: without them, listing a folder or
  # examining a file fails (EOVERFLOW) on file systems that hand out 64-bit values.
  target_compile_definitions(frizzet_options INTERFACE _FILE_OFFSET_BITS=64)
endif()
