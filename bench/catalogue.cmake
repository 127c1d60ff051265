# The template catalogue: a clearing scan of a tree of template files
# against reading their header streams alone with libgsf, and a rescan of
# the unchanged tree against listing it with QDirIterator and with readdir
# and a stat a file.
pkg_check_modules(BENCH_CATALOGUE_GSF REQUIRED IMPORTED_TARGET libgsf-1)
quenvar_add_benchmark(bench_catalogue SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatalogueBench.cpp
  LIBS quenvar_templates PkgConfig::BENCH_CATALOGUE_GSF)
