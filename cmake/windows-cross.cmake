# What the projects cross-built with MinGW without Qt share (the Wine test's and the bench's):
# C++20, a release build unless asked otherwise, the compiler cache, no MinGW runtime DLLs to ship
# into the Wine prefix, and the project's warnings (set NOWSTRIP_WERROR before including this).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
endif()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
include(${CMAKE_CURRENT_LIST_DIR}/compiler-cache.cmake)
add_link_options(-static)

get_filename_component(NOWSTRIP_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(NOWSTRIP_SANITIZE OFF)
include(${CMAKE_CURRENT_LIST_DIR}/nowstrip.cmake)
