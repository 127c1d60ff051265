# Template files: saving a changed template in place against the floor of
# the change (its changed streams written over their own sectors of the
# file), and opening one.
quenvar_add_benchmark(bench_templates SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateFileBench.cpp
  LIBS quenvar_templates)
