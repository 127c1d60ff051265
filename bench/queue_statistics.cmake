# The queue statistics on a private MariaDB server: 1,000 package pages of
# every kind built from their queue pages and read as the statistics read
# them, beside one prepared SELECT of the same pages and a hash of the
# catalogue's pack layouts.
quenvar_add_benchmark(bench_queue_statistics
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_queue_statistics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchQueuePages.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_pack Qt5::Widgets)
