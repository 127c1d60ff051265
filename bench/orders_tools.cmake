# The orders screen's tools on a private MariaDB server: the export file of
# 50,000 lines (10,000 orders of 5 items over 5 jobs) written from a loaded
# engine, beside the same lines written from memory through a QTextStream;
# the queue statistics of 1,000 pages beside one prepared SELECT.
quenvar_add_benchmark(bench_orders_tools
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_orders_tools.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchQueuePages.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_orders Qt5::Widgets)
