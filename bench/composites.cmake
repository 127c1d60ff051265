# The composite and group page stores on a private MariaDB server: the pages
# of 1,000 subjects beside the same statements run directly.
quenvar_add_benchmark(bench_composites
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_composites.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_document Qt5::Widgets)
