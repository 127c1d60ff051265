# Template files: saving a changed template in place against a plain
# stream-by-stream copy with libgsf, and opening one.
pkg_check_modules(BENCH_GSF REQUIRED IMPORTED_TARGET libgsf-1)
quenvar_add_benchmark(bench_templates SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateFileBench.cpp
  LIBS quenvar_templates PkgConfig::BENCH_GSF)
