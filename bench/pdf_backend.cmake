# PDF output: 100 distinct 6 x 4 in pages of job pictures printed through the
# PDF back-end at 300 dpi, on a private MariaDB server, beside TurboJPEG,
# QPainter, one cmsDoTransform per page and QPdfWriter.
quenvar_add_benchmark(bench_pdf_backend
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pdf_backend.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_print Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
