# Pages: an order header with two 24-megapixel pictures printed to a 300-dpi
# bitmap through the Adobe RGB printer profile, on a private MariaDB server,
# beside TurboJPEG, QPainter and one cmsDoTransform over the page.
quenvar_add_benchmark(bench_page_render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_page_render.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_pages Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
