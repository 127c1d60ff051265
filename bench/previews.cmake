# Package pages: previews of 50 family and folder package pages from the
# job's stored thumbnails on a private MariaDB server, beside one prepared
# SELECT of the thumbnails on Connector/C, TurboJPEG and QPainter.
quenvar_add_benchmark(bench_previews
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_previews.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_pack Qt5::Widgets PkgConfig::TURBOJPEG)
