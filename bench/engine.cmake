# The production engine on a private MariaDB server: the order list of a
# refresh (10,000 orders, 50,000 items, 100,000 components over 50 jobs) read
# into the order tree, beside the same statement streamed on the raw
# Connector/C API.
quenvar_add_benchmark(bench_engine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_orders Qt5::Widgets)
