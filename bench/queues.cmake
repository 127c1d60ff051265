# The queue store on a private MariaDB server: the pages of a queue of
# 10,000 pages found and each page's record read, beside one plain SELECT
# of the same columns for all those pages.
quenvar_add_benchmark(bench_queues
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_queues.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_document Qt5::Widgets)
