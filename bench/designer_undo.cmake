# The designer's undo ring: one state of a 40-object template recorded,
# beside a vector copy of plain records of the same objects.
quenvar_add_benchmark(bench_designer_undo
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_designer_undo.cpp
  LIBS quenvar_designer)
