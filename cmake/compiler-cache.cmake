# A compiler cache, where there is one: a clean clone or another worktree compiles only what
# changed. Its entries are keyed on paths relative to the checkout, whoever starts the build (the
# scripts, the Wine tests' cross-builds, a plain cmake), so clones anywhere share them.
find_program(NOWSTRIP_CCACHE ccache)
if(NOWSTRIP_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    get_filename_component(nowstrip_checkout ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${nowstrip_checkout}
                                    CCACHE_NOHASHDIR=true ${NOWSTRIP_CCACHE})
endif()
