# Design objects: putting a large design into an image collection and
# getting it back, against one flat stream of the same size.
quenvar_add_benchmark(bench_designs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_designs.cpp
  LIBS quenvar_imaging)
