# The designer's canvas: one object of a 200-object letter page dragged by
# 60 whole-pixel moves (each a mouse move and a repaint), beside a bare
# QPainter drawing the same objects from bitmaps rendered beforehand.
quenvar_add_benchmark(bench_canvas
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_canvas.cpp
  LIBS quenvar_designer_ui Qt5::Widgets)
