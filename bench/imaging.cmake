# Imaging benchmarks: JPEG encoding and decoding beside libjpeg-turbo's
# TurboJPEG API in memory, draft decoding and resampling.
quenvar_add_benchmark(bench_imaging
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_imaging.cpp
  LIBS quenvar_bench_pictures quenvar_imaging Qt5::Gui PkgConfig::TURBOJPEG)
