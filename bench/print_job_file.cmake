# Print-job files: 100 pages with their previews written by the print-job
# back-end, against packing the same pictures as the format does (zstd at its
# level) with their previews scaled by QImage::scaled, and libgsf writing the
# same streams and bytes; and the peak memory of a 1,000-page file.
pkg_check_modules(BENCH_PRINT_JOB_GSF REQUIRED IMPORTED_TARGET libgsf-1)
quenvar_add_benchmark(bench_print_job_file
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_print_job_file.cpp ${CMAKE_CURRENT_LIST_DIR}/SideBySide.h
  LIBS quenvar_print PkgConfig::BENCH_PRINT_JOB_GSF PkgConfig::LIBZSTD)
