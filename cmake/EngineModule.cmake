# engine_module(NAME SOURCES file... [NATIVE file...] [WEB file...] [DEPENDS module...]
#               [LIBS target...])
# One engine module: a static library engine_NAME of the files in engine/NAME/ (SOURCES in
# every build, NATIVE only on the desktop, WEB only in the browser build) that may use the
# modules it DEPENDS on and nothing above them; LIBS are the outside libraries it calls.
# The table of modules and their dependencies is also what the layer checks hold the
# code against (tests/layers): an include of a module that is not declared, or a symbol
# that only a module above defines, fails there.
set_property(GLOBAL PROPERTY ENGINE_MODULES "")

function(engine_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;NATIVE;WEB;DEPENDS;LIBS")
  set(files ${arg_SOURCES})
  if(EMSCRIPTEN)
    list(APPEND files ${arg_WEB})
  else()
    list(APPEND files ${arg_NATIVE})
  endif()
  list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/engine/${name}/)
  foreach(dep IN LISTS arg_DEPENDS)
    if(NOT TARGET engine_${dep})
      message(FATAL_ERROR "engine module ${name}: its dependency ${dep} is not declared above it")
    endif()
  endforeach()
  set(deps ${arg_DEPENDS})
  list(TRANSFORM deps PREPEND engine_)
  add_library(engine_${name} STATIC ${files})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${ENGINE_EXTRA_INCLUDES})
  target_compile_definitions(engine_${name} PRIVATE ${ENGINE_DEFINITIONS})
  target_link_libraries(engine_${name} PUBLIC ${deps} ${ENGINE_PUBLIC_LIBS} PRIVATE brisella_warnings ${arg_LIBS})
  set_target_properties(engine_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  set_property(GLOBAL APPEND PROPERTY ENGINE_MODULES ${name})
  set_property(GLOBAL PROPERTY ENGINE_MODULE_${name}_DEPENDS ${arg_DEPENDS})
  set_property(GLOBAL PROPERTY ENGINE_MODULE_${name}_FILES ${arg_SOURCES} ${arg_NATIVE} ${arg_WEB})
endfunction()

# The interface target the game, the hosts and the tests link: every module declared.
function(engine_interface)
  get_property(modules GLOBAL PROPERTY ENGINE_MODULES)
  list(TRANSFORM modules PREPEND engine_)
  add_library(engine INTERFACE)
  target_link_libraries(engine INTERFACE ${modules})
endfunction()

# The declared table as a file for the layer checks: a line "module: dep dep ..." and a
# line "module files: file file ..." (every build's files) for each module.
function(engine_write_layer_table path)
  get_property(modules GLOBAL PROPERTY ENGINE_MODULES)
  set(text "")
  foreach(m IN LISTS modules)
    get_property(deps GLOBAL PROPERTY ENGINE_MODULE_${m}_DEPENDS)
    get_property(files GLOBAL PROPERTY ENGINE_MODULE_${m}_FILES)
    list(JOIN deps " " deps)
    list(JOIN files " " files)
    string(APPEND text "${m}: ${deps}\n${m} files: ${files}\n")
  endforeach()
  file(GENERATE OUTPUT ${path} CONTENT "${text}")
endfunction()
