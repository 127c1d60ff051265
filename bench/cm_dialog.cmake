# The colour-management dialog (offscreen): its Printer page's profile list
# filled from the installed colour folders (icc-profiles-free, colord-data and
# ghostscript's profiles), beside LittleCMS reading the same files' texts.
quenvar_add_benchmark(bench_cm_dialog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_cm_dialog.cpp
  LIBS quenvar_render_ui PkgConfig::LCMS2 Qt5::Widgets)
