# Design objects: putting a large design into an image collection and
# getting it back, against one flat stream of the same size in the same
# storage (in memory, and a compound file on disk), and against the floor of
# encoding and decoding it: plain structs written as the same fields and read
# back.
quenvar_add_benchmark(bench_designs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_designs.cpp ${CMAKE_CURRENT_LIST_DIR}/BigDesign.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BigDesign.h ${CMAKE_CURRENT_LIST_DIR}/PlainDesignFloor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlainDesignFloor.h ${CMAKE_CURRENT_LIST_DIR}/SideBySide.h
  LIBS quenvar_imaging quenvar_compoundfile)
