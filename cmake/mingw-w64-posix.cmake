# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The -posix compilers are named
# explicitly: the unversioned ones may point at the win32 thread model, which has no std::thread.
# Further roots to search (the Windows Qt, a header-only package's copy) come in
# NOWSTRIP_WINDOWS_ROOTS: packages, headers and libraries are looked up only under these roots, so
# nothing of the build machine's own /usr/include leaks into the Windows compile.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${NOWSTRIP_WINDOWS_ROOTS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# try_compile projects need the roots too
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NOWSTRIP_WINDOWS_ROOTS)
