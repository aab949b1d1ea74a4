# The engine and game suites compiled to WebAssembly, run under node by scripts/test (through
# tests/web/run-wasm-tests). Google Test comes from Debian's sources (/usr/src/googletest).
# Left out: the window and sound device tests (no display or audio device under node), the
# store tests that fork a process, and the tests that start the local services as a process
# and talk to them (HTTP client, promotion runs) with their support code.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(web_test_excluded
  ${CMAKE_SOURCE_DIR}/tests/engine/platform/test_platform.cpp
  ${CMAKE_SOURCE_DIR}/tests/engine/prefs/test_pref_store.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/session/test_atomic_progress.cpp
  ${CMAKE_SOURCE_DIR}/tests/engine/audio/test_audio.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/audio/test_audio_manager.cpp
  ${CMAKE_SOURCE_DIR}/tests/engine/net/test_http_client.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/ads/test_ads_manager.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/promo/test_dialogs.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/promo/test_image_loader.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/promo/test_other_app.cpp
  ${CMAKE_SOURCE_DIR}/tests/game/promo/test_promo_run.cpp)

file(GLOB_RECURSE support_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
list(FILTER support_srcs EXCLUDE REGEX "/DevServer[^/]*\\.cpp$")
add_library(web_test_support STATIC EXCLUDE_FROM_ALL ${support_srcs})
target_include_directories(web_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(web_test_support PUBLIC app gtest gmock)
target_compile_definitions(web_test_support PUBLIC
  VORMIX_TEST_ASSETS="${CMAKE_SOURCE_DIR}/assets" VORMIX_BINARY_DIR="${CMAKE_BINARY_DIR}"
  VORMIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

set(VORMIX_WEB_TESTS "" CACHE INTERNAL "")
foreach(layer engine game)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${layer}/*.cpp)
  list(REMOVE_ITEM srcs ${web_test_excluded})
  add_executable(${layer}_tests EXCLUDE_FROM_ALL ${srcs})
  target_link_libraries(${layer}_tests PRIVATE web_test_support gtest_main)
  # The real file system (assets, temporary folders) through node.
  target_link_options(${layer}_tests PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node
    --pre-js ${CMAKE_SOURCE_DIR}/tests/web/node-temp.js)
  set_property(TARGET ${layer}_tests APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_SOURCE_DIR}/tests/web/node-temp.js)
  vormix_warnings(${layer}_tests)
endforeach()
add_custom_target(web_tests DEPENDS engine_tests game_tests)
