# Bitmap files: 100 distinct 6 x 4 in pages of job pictures printed to 300-dpi
# JPEG files through the bitmap back-end, on a private MariaDB server, beside
# TurboJPEG, QPainter, one cmsDoTransform and tjCompress2 per page.
quenvar_add_benchmark(bench_bitmap_files
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_bitmap_files.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_print Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
