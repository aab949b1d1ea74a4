# The browser build's libraries: archives built with emscripten from Debian source packages by
# scripts/build-web, one install prefix each (VORMIX_WEB_DEPS). They are linked by path under
# the same target names the desktop build gets from find_package, so the layers link alike.
# emscripten's own download-only ports are never asked for.
set(VORMIX_WEB_DEPS "" CACHE STRING "Install prefixes of the browser build's libraries")

function(vormix_web_find var name)
  foreach(prefix ${VORMIX_WEB_DEPS})
    if(EXISTS ${prefix}/lib/${name})
      set(${var} ${prefix}/lib/${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "web build: ${name} is in none of VORMIX_WEB_DEPS (run scripts/build-web)")
endfunction()

# web_library(TARGET ARCHIVE [DEPS...]): an imported static library found in the prefixes.
function(vormix_web_library target archive)
  vormix_web_find(location ${archive})
  add_library(${target} STATIC IMPORTED GLOBAL)
  set(includes "")
  foreach(prefix ${VORMIX_WEB_DEPS})
    list(APPEND includes ${prefix}/include)
    foreach(sub SDL2 freetype2 box2d)
      if(IS_DIRECTORY ${prefix}/include/${sub})
        list(APPEND includes ${prefix}/include/${sub})
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${location}
    INTERFACE_INCLUDE_DIRECTORIES "${includes}" INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

vormix_web_library(web::z libz.a)
vormix_web_library(web::png libpng16.a web::z)
vormix_web_library(web::ogg libogg.a)
vormix_web_library(web::vorbis libvorbis.a web::ogg)
vormix_web_library(web::vorbisfile libvorbisfile.a web::vorbis)
vormix_web_library(web::freetype libfreetype.a web::z)
vormix_web_library(SDL2::SDL2 libSDL2.a)
vormix_web_library(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2 web::png)
vormix_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2 web::vorbisfile)
vormix_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a SDL2::SDL2 web::freetype)
vormix_web_library(box2d::box2d libbox2d.a)
vormix_web_library(SQLite::SQLite3 libsqlite3.a)

# Header-only libraries come from the machine's Debian packages. Only their own folders are
# put on the include path (through links), so no desktop header of SDL2 and co. is seen.
set(web_host_includes ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${web_host_includes})
foreach(dir nlohmann CLI)
  if(NOT EXISTS ${web_host_includes}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_host_includes}/${dir} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${web_host_includes})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_host_includes})
find_package(Threads REQUIRED)

# Coroutine tasks resume each other through tail calls; exceptions are WebAssembly's own.
# Only the tail calls coroutines require: clang 14 also turns ordinary calls into tail calls
# whose callee reads a temporary of the caller's frame after that frame is gone (a listener
# pushed into a vector came out as garbage), so sibling-call optimisation stays off.
add_compile_options(-mtail-call -fno-optimize-sibling-calls -fwasm-exceptions)
# FETCH: the HTTP layer goes through the browser (emscripten_fetch).
add_link_options(-mtail-call -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sFETCH=1)
# The page is optimised for size at link time (the .wasm stays under 4 MB); the code keeps -O3.
add_link_options($<$<CONFIG:Release>:-Os>)

# vormix_web_page(TARGET): the game as vormix.js + vormix.wasm + vormix.data (the assets
# folder packed, mounted at /assets). The page itself (index.html, manifest, service worker)
# is written by scripts/build-web; -o page.html is not used (its minifier fails here).
function(vormix_web_page target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Each asset is packed by name, in name order, so the .data has the same bytes on every
  # machine (a packed folder comes in the order its file system lists it).
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  list(SORT assets)
  set(packed "")
  foreach(asset ${assets})
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR}/assets ${asset})
    list(APPEND packed "SHELL:--preload-file ${asset}@/assets/${name}")
  endforeach()
  target_link_options(${target} PRIVATE ${packed}
    --pre-js ${CMAKE_SOURCE_DIR}/app/web/pre.js
    -lidbfs.js -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
    # SDL's audio calls these library helpers from its own JS.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/library-funcs.json
    # The realtime database's stream hands the browser's events in through the last four.
    -sEXPORTED_FUNCTIONS=_main,_vormix_persist_data,_vormix_state_json,_vormix_rtdb_event,_vormix_rtdb_state,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/app/web/pre.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${assets})
endfunction()
