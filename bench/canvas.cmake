# The designer's canvas: one object of a 200-object letter page dragged by
# 60 whole-pixel moves (each a mouse move and the update it asks for),
# beside a bare QPainter repainting only the dragged object's old and new
# rectangles from bitmaps rendered beforehand.
quenvar_add_benchmark(bench_canvas
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_canvas.cpp
  LIBS quenvar_designer_ui Qt5::Widgets)
