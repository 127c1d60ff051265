# Printer output: 20 package-sized pages of pictures printed to a PDF file
# through a queue of a private CUPS server, beside TurboJPEG, QPainter, one
# cmsDoTransform per page and a bare QPrinter PDF.
quenvar_add_benchmark(bench_printer_output
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_printer_output.cpp
  LIBS quenvar_bench_pictures quenvar_print_ui Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
if(TARGET bench_printer_output)
  target_compile_definitions(bench_printer_output PRIVATE QUENVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
