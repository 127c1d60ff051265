# Order-item identification: loading and the suggestion pass through the
# model against the same LIKE statements stepped directly; a character typed
# into the dialog against one execution.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
quenvar_add_benchmark(bench_identify
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_identify.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_orders_ui Qt5::Widgets Qt5::Test)
