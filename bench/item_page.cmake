# Package pages: a subject's package page with two 24-megapixel pictures
# (one framed by the plate layout) printed to a 300-dpi bitmap through the
# Adobe RGB printer profile, on a private MariaDB server, beside TurboJPEG,
# QPainter and one cmsDoTransform over the page.
quenvar_add_benchmark(bench_item_page
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_item_page.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_pack Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
