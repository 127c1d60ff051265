# Rendering: a 300-dpi page with two 24-megapixel pictures, a text and a QR
# code through a colour hook, beside TurboJPEG, QPainter and cmsDoTransform;
# and the hook's conversion of one layer beside cmsDoTransform alone.
quenvar_add_benchmark(bench_render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp
  LIBS quenvar_bench_pictures quenvar_imaging Qt5::Gui PkgConfig::TURBOJPEG PkgConfig::LCMS2)
