# The order store on a private MariaDB server: the identify candidate search
# for a last-name prefix over 10,000 subjects with details, walked to the
# end, beside the same SELECT prepared and stepped directly.
quenvar_add_benchmark(bench_orders
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_orders.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_document Qt5::Widgets)
