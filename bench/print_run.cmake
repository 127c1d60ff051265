# The print driver's counting pass on a private MariaDB server: 1,000
# components of a scripted engine whose pages are built through the package
# page facade from seeded queue pages, beside one prepared SELECT of the
# same queue-page rows.
quenvar_add_benchmark(bench_print_run
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_print_run.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchQueuePages.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_print quenvar_pack Qt5::Widgets)
