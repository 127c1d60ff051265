# The database layer against the raw Connector/C API: fetching rows through
# prepared statements and inserting rows. The program starts a private MariaDB
# server (BenchServer.cpp, shared with bench_subjects) and stops it at the end.
quenvar_add_benchmark(bench_sql
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_sql.cpp
  LIBS quenvar_bench_server quenvar_sql Qt5::Widgets)
