# velmira_library(<name> SOURCES <files>... [DEPS <targets>...])
# A static library of one source folder, its files listed by hand. The project root is the
# include root ("engine/CBeatCurve.h").
function(velmira_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
