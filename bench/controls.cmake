# The text image control: one keystroke into a 2,000-character, 40-line text
# (insertion, layout, caret and paint), beside one QTextLayout of the same
# text, font and width drawn with QPainter into a QImage of the control's size.
quenvar_add_benchmark(bench_controls
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_controls.cpp
  LIBS quenvar_controls Qt5::Widgets)
