# The Windows media-session backend (Windows.Media.Control over the raw WinRT ABI) and its
# console driver. Included on WIN32 only, after nowstrip_media_core is defined; MSVC and MinGW.
target_sources(nowstrip_media_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/com_ref.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_abi.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_apartment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/winrt_apartment.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_await.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_completion_handler.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_media_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/winrt_media_service.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/winrt_session.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_session_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/winrt_session_manager.h
    ${CMAKE_CURRENT_LIST_DIR}/winrt_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/winrt_text.h)
target_compile_definitions(nowstrip_media_core PUBLIC
    UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)
target_link_libraries(nowstrip_media_core PUBLIC runtimeobject)

add_executable(nowstrip-sessions ${CMAKE_CURRENT_LIST_DIR}/../../tools/sessions/nowstrip_sessions.cpp)
target_link_libraries(nowstrip-sessions PRIVATE nowstrip_media_core)
nowstrip_target_defaults(nowstrip-sessions)
