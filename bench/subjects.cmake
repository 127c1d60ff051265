# The subjects store on a private MariaDB server: listing 1,000, 5,000 and
# 20,000 subjects with their details beside one plain SELECT of the same rows,
# and sorting them by name beside std::sort over collation keys made once.
quenvar_add_benchmark(bench_subjects
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_subjects.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_document Qt5::Widgets)
