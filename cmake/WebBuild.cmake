# The web build (preset web): the engine, the game and the asset pack for WebAssembly and
# WebGL through Debian's emscripten, and the browser tests. emscripten's ports would
# download their sources, so FreeType, HarfBuzz, FriBidi and pugixml are compiled from the
# Debian sources that scripts/install-web-deps.sh unpacks; images decode through stb.

set(BRISELLA_WEB_SOURCES ${PROJECT_SOURCE_DIR}/build-web-src CACHE PATH
    "Debian sources of the libraries the web build compiles (scripts/install-web-deps.sh)")
foreach(_src freetype harfbuzz fribidi pugixml)
  if(NOT EXISTS ${BRISELLA_WEB_SOURCES}/${_src}/.unpacked)
    message(FATAL_ERROR "web: the sources of ${_src} are missing in ${BRISELLA_WEB_SOURCES}; "
                        "run scripts/install-web-deps.sh")
  endif()
endforeach()

# Headers of this machine that hold no code for it (header-only libraries and the JNI
# types) are linked one by one into a folder of their own, so that the system's C headers
# never shadow emscripten's.
set(_hostinc ${CMAKE_BINARY_DIR}/hostinc)
file(GLOB _jni_h /usr/lib/jvm/java-17-openjdk-*/include/jni.h)
if(NOT _jni_h OR NOT EXISTS /usr/include/stb/stb_image.h OR NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "web: jni.h (openjdk-17-jdk-headless), stb (libstb-dev) or nlohmann-json3-dev "
                      "is missing; run scripts/install-deps.sh and scripts/install-web-deps.sh")
endif()
list(GET _jni_h 0 _jni_h)
get_filename_component(_jni_dir ${_jni_h} DIRECTORY)
file(MAKE_DIRECTORY ${_hostinc})
foreach(_link "nlohmann=/usr/include/nlohmann" "stb=/usr/include/stb" "jni.h=${_jni_dir}/jni.h"
              "jni_md.h=${_jni_dir}/linux/jni_md.h")
  string(REPLACE "=" ";" _pair "${_link}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _target)
  file(CREATE_LINK ${_target} ${_hostinc}/${_name} SYMBOLIC)
endforeach()

# The engine's JSON skeleton reader reports bad files by throwing inside itself.
set(_web_exceptions -fexceptions)
add_compile_options(${_web_exceptions})
add_link_options(${_web_exceptions} "SHELL:-s DISABLE_EXCEPTION_CATCHING=0")

# ---- Libraries from Debian's sources ----
set(FT_DISABLE_ZLIB ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BZIP2 ON CACHE BOOL "" FORCE)
set(FT_DISABLE_PNG ON CACHE BOOL "" FORCE)
set(FT_DISABLE_HARFBUZZ ON CACHE BOOL "" FORCE)
set(FT_DISABLE_BROTLI ON CACHE BOOL "" FORCE)
set(SKIP_INSTALL_ALL ON CACHE BOOL "" FORCE)
add_subdirectory(${BRISELLA_WEB_SOURCES}/freetype ${CMAKE_BINARY_DIR}/web-freetype EXCLUDE_FROM_ALL)

add_library(web_harfbuzz STATIC ${BRISELLA_WEB_SOURCES}/harfbuzz/src/harfbuzz.cc)
target_include_directories(web_harfbuzz PUBLIC ${BRISELLA_WEB_SOURCES}/harfbuzz/src)
target_compile_definitions(web_harfbuzz PRIVATE HAVE_FREETYPE=1 HB_NO_MT)
target_compile_options(web_harfbuzz PRIVATE -fno-exceptions -w)
target_link_libraries(web_harfbuzz PUBLIC freetype)

set(_fribidi ${BRISELLA_WEB_SOURCES}/fribidi)
file(GLOB _fribidi_c ${_fribidi}/lib/*.c)
file(WRITE ${CMAKE_BINARY_DIR}/web-fribidi/fribidi-config.h
     "#pragma once\n#define FRIBIDI \"fribidi\"\n#define FRIBIDI_NAME \"GNU FriBidi\"\n"
     "#define FRIBIDI_BUGREPORT \"\"\n#define FRIBIDI_VERSION \"1.0.8\"\n#define FRIBIDI_MAJOR_VERSION 1\n"
     "#define FRIBIDI_MINOR_VERSION 0\n#define FRIBIDI_MICRO_VERSION 8\n#define FRIBIDI_INTERFACE_VERSION 4\n"
     "#define FRIBIDI_INTERFACE_VERSION_STRING \"4\"\n#define FRIBIDI_SIZEOF_INT 4\n")
add_library(web_fribidi STATIC ${_fribidi_c})
target_include_directories(web_fribidi PUBLIC ${_fribidi}/lib ${CMAKE_BINARY_DIR}/web-fribidi)
target_compile_definitions(web_fribidi PUBLIC FRIBIDI_LIB_STATIC
                           PRIVATE HAVE_STDLIB_H=1 HAVE_STRING_H=1 HAVE_STRINGIZE=1 HAVE_MEMSET=1)
target_compile_options(web_fribidi PRIVATE -w)

add_library(web_pugixml STATIC ${BRISELLA_WEB_SOURCES}/pugixml/src/pugixml.cpp)
target_include_directories(web_pugixml PUBLIC ${BRISELLA_WEB_SOURCES}/pugixml/src)

# ---- The engine: the same modules and files as the native build (engine/CMakeLists.txt),
# with each module's web backends in place of the desktop ones ----
set(ENGINE_EXTRA_INCLUDES ${_hostinc})
set(ENGINE_DEFINITIONS BRISELLA_WEB=1)
add_subdirectory(engine)

# The JavaVM never comes on the web: the bridge takes its Java-less path.
# The pack's generator runs on this machine and finds its fonts and tools there.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE NEVER)
add_subdirectory(assets)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
add_subdirectory(Classes)
add_subdirectory(apps/web)

enable_testing()
add_subdirectory(tests/web)
