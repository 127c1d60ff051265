# Colour management: a 24-megapixel job picture drawn on a printer device
# through its LittleCMS transform, beside cmsDoTransform alone over the same
# pixels; the transforms a page of 300 parts of one image type makes.
quenvar_add_benchmark(bench_colour
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_colour.cpp
  LIBS quenvar_bench_pictures quenvar_render Qt5::Gui PkgConfig::LCMS2)
