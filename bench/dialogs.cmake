# The find subject dialog on a private MariaDB server: typing "S" until the
# last of 10,000 matching subjects is listed, beside the same SELECT stepped
# on the raw Connector/C API building the same row texts.
quenvar_add_benchmark(bench_dialogs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_dialogs.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_app Qt5::Widgets)
