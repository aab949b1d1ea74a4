# bench_web_field: bench/web/field_frame.cpp, natively (from bench/) and for the browser (from
# the top level under emscripten, with the assets packed at /assets).
add_executable(bench_web_field ${CMAKE_SOURCE_DIR}/bench/web/field_frame.cpp)
target_link_libraries(bench_web_field PRIVATE app)
vormix_warnings(bench_web_field)
if(EMSCRIPTEN)
  set_target_properties(bench_web_field PROPERTIES SUFFIX ".js" EXCLUDE_FROM_ALL ON)
  target_compile_definitions(bench_web_field PRIVATE VORMIX_BENCH_ASSETS="/assets")
  target_link_options(bench_web_field PRIVATE
    --preload-file ${CMAKE_SOURCE_DIR}/assets@/assets -sENVIRONMENT=web -sEXIT_RUNTIME=1)
else()
  target_compile_definitions(bench_web_field PRIVATE
    VORMIX_BENCH_ASSETS="${CMAKE_SOURCE_DIR}/assets")
endif()
