# The grid control: one frame of a 10,000 by 12 grid at 1920 x 1080 per line
# and per page scrolled down, beside the same texts, backgrounds and lines
# drawn with a bare QPainter into a QImage.
quenvar_add_benchmark(bench_grid
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_grid.cpp
  LIBS quenvar_controls Qt5::Widgets)
