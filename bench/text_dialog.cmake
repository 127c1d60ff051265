# The text dialog's toolbar following a selection change over a text of 200
# format runs, beside a walk over the same runs in a plain run array.
quenvar_add_benchmark(bench_text_dialog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_text_dialog.cpp
  LIBS quenvar_designer_ui Qt5::Widgets)
