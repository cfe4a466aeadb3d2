# Warnings and sanitizers, applied per target so third-party code is never affected.
function(nowstrip_target_defaults target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${NOWSTRIP_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                                 $<$<BOOL:${NOWSTRIP_WERROR}>:-Werror>)
    endif()
    if(NOWSTRIP_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    # Qt's Q_OBJECT, signals and slots keywords stay out of public headers' way
    target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# A QtTest executable run headless under the offscreen platform. One without the slow label is
# also built by the target quick_tests (tests/CMakeLists.txt).
function(nowstrip_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    nowstrip_target_defaults(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENVIRONMENT}"
        SKIP_RETURN_CODE 77
        TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(NOT "slow" IN_LIST ARG_LABELS)
        set_property(GLOBAL APPEND PROPERTY NOWSTRIP_QUICK_TESTS ${name})
    endif()
endfunction()
