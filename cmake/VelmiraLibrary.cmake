# velmira_library(<name> [PER_FRAME] SOURCES <files>... [DEPS <targets>...])
# A static library of one source folder, its files listed by hand. The project root is the
# include root ("engine/CBeatCurve.h"). PER_FRAME marks a library that runs once per output
# frame: optimised builds take -O3 there, whose unrolled and vectorised loops save about a tenth
# of a mix's time on one core (floating point stays strict: contraction and fast math are off
# everywhere).
function(velmira_library name)
  cmake_parse_arguments(ARG "PER_FRAME" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_PER_FRAME)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O3>)
  endif()
endfunction()
