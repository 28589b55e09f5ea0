# Links a shared library so that it loads with glibc 2.27 and GCC 7's libstdc++ (Ubuntu 18.04,
# and the boards whose systems are built with GCC 7.5) although it is built with Debian 12's
# toolchains:
#   frizzet_use_old_symbol_versions(TARGET)
# - The calls of the symbols whose default version is newer go to OldSymbolVersions.cpp, which
#   calls older equivalents (see there). cmake/CheckLinkage.cmake fails on any symbol missed.
# - The unwinder comes from the shared libgcc_s: the static one calls _dl_find_object
#   (GLIBC_2.35) and pthread_once (GLIBC_2.34).
# - libpthread and libdl are named, because glibc before 2.34 keeps pthread_condattr_setclock and
#   dladdr there; from glibc 2.34 on they are empty.
# libstdc++ stays shared: its static archive needs arc4random (GLIBC_2.36) and
# __libc_single_threaded (GLIBC_2.32), which have no older versions.

set(FRIZZET_OLD_SYMBOL_VERSIONS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/OldSymbolVersions.cpp)

function(frizzet_use_old_symbol_versions target)
  # The sanitizer runtimes define some of these functions themselves, without a version, and the
  # linker then writes broken relocations for the versioned calls. Those builds are not shipped,
  # and their linkage check sets no version limits.
  if(FRIZZET_SANITIZE)
    return()
  endif()
  set(wrapped dladdr pthread_condattr_setclock _ZSt28__throw_bad_array_new_lengthv)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND wrapped stat64 fstat64)
  else()
    list(APPEND wrapped stat fstat)
  endif()
  list(TRANSFORM wrapped PREPEND "LINKER:--wrap=")
  target_sources(${target} PRIVATE ${FRIZZET_OLD_SYMBOL_VERSIONS_SOURCE})
  target_link_options(${target} PRIVATE ${wrapped} -shared-libgcc
    "LINKER:--push-state,--no-as-needed" -l:libpthread.so.0 -l:libdl.so.2 "LINKER:--pop-state")
endfunction()
