# The grid control: one frame of a 10,000 by 12 grid at 1920 x 1080 per line
# and per page scrolled down, beside the same texts, backgrounds and lines
# drawn with a bare QPainter into a QImage; and a 1,000 by 10 paste beside
# QString::split and one bare QPainter pass.
quenvar_add_benchmark(bench_grid
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_grid.cpp ${CMAKE_CURRENT_LIST_DIR}/GridPasteBench.cpp
  LIBS quenvar_controls Qt5::Widgets)
