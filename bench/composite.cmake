# The composite page of a class of 300 (a 6-megapixel JPEG each) filled and
# printed to a 300-dpi bitmap through the Adobe RGB printer profile, on a
# private MariaDB server, beside TurboJPEG decoding at the DCT scale of a
# picture hole, QPainter and one cmsDoTransform over the page; and the
# draft's background steps.
quenvar_add_benchmark(bench_composite
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_composite.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchClass.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_composite Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
