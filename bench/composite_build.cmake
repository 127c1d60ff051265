# The composite page on a private MariaDB server: a 300-subject page made,
# built (its arrangements stored, so no solve runs) and asked its contents,
# beside the same rows read by plain prepared SELECTs on the raw Connector/C
# API and a std::sort of the ids.
quenvar_add_benchmark(bench_composite_build
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_composite_build.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchClass.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_composite Qt5::Widgets)
