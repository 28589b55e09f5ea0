// Lets a shared library built against Debian 12's glibc 2.36 and GCC 12's libstdc++ load with
// glibc 2.27 and GCC 7's libstdc++ (Ubuntu 18.04, and the boards whose systems are built with
// GCC 7.5).
// frizzet_use_old_symbol_versions() links this file into the library and sends every call of the
// symbols below to __wrap_NAME (the linker's --wrap), which calls an older equivalent:
// - dladdr and pthread_condattr_setclock moved from libdl and libpthread into libc in glibc 2.34;
//   the old versions are found in either, so the library also names libdl and libpthread.
// - stat and fstat became functions of their own in glibc 2.33; before, the headers called
//   __xstat and __fxstat with the layout version of struct stat, as done here.
// - std::__throw_bad_array_new_length (GLIBCXX_3.4.29), which GCC 12's std::allocator calls, has
//   no older version: it is defined here instead.

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <new>

#if defined(__x86_64__)
#define FRIZZET_GLIBC_OLDEST "GLIBC_2.2.5"
#define FRIZZET_GLIBC_SETCLOCK "GLIBC_2.3.3"
#define FRIZZET_STAT_LAYOUT 1
#elif defined(__aarch64__)
#define FRIZZET_GLIBC_OLDEST "GLIBC_2.17"
#define FRIZZET_GLIBC_SETCLOCK "GLIBC_2.17"
#define FRIZZET_STAT_LAYOUT 0
#elif defined(__arm__)
#define FRIZZET_GLIBC_OLDEST "GLIBC_2.4"
#define FRIZZET_GLIBC_SETCLOCK "GLIBC_2.4"
#define FRIZZET_STAT_LAYOUT 3
#else
#error "no old symbol versions known for this processor"
#endif

// Makes the references to NAME_old in this file references to NAME@VERSION.
#define FRIZZET_OLD_VERSION(name, version) __asm__(".symver " #name "_old, " #name "@" version)

extern "C" {

int dladdr_old(const void* address, Dl_info* info);
int pthread_condattr_setclock_old(pthread_condattr_t* attributes, clockid_t clock);
FRIZZET_OLD_VERSION(dladdr, FRIZZET_GLIBC_OLDEST);
FRIZZET_OLD_VERSION(pthread_condattr_setclock, FRIZZET_GLIBC_SETCLOCK);

int __wrap_dladdr(const void* address, Dl_info* info) { return dladdr_old(address, info); }
int __wrap_pthread_condattr_setclock(pthread_condattr_t* attributes, clockid_t clock) {
  return pthread_condattr_setclock_old(attributes, clock);
}

#if UINTPTR_MAX == UINT32_MAX
// The 32-bit build uses 64-bit file offsets, so its calls are to stat64 and fstat64.
int __xstat64_old(int layout, const char* path, struct stat64* status);
int __fxstat64_old(int layout, int fd, struct stat64* status);
FRIZZET_OLD_VERSION(__xstat64, FRIZZET_GLIBC_OLDEST);
FRIZZET_OLD_VERSION(__fxstat64, FRIZZET_GLIBC_OLDEST);

int __wrap_stat64(const char* path, struct stat64* status) { return __xstat64_old(FRIZZET_STAT_LAYOUT, path, status); }
int __wrap_fstat64(int fd, struct stat64* status) { return __fxstat64_old(FRIZZET_STAT_LAYOUT, fd, status); }
#else
int __xstat_old(int layout, const char* path, struct stat* status);
int __fxstat_old(int layout, int fd, struct stat* status);
FRIZZET_OLD_VERSION(__xstat, FRIZZET_GLIBC_OLDEST);
FRIZZET_OLD_VERSION(__fxstat, FRIZZET_GLIBC_OLDEST);

int __wrap_stat(const char* path, struct stat* status) { return __xstat_old(FRIZZET_STAT_LAYOUT, path, status); }
int __wrap_fstat(int fd, struct stat* status) { return __fxstat_old(FRIZZET_STAT_LAYOUT, fd, status); }
#endif

[[noreturn]] void __wrap__ZSt28__throw_bad_array_new_lengthv() { throw std::bad_array_new_length(); }

}  // extern "C"
