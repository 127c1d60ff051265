# Paste Effects onto 50 fills of a letter-size page and the page drawn at
# 300 dpi, beside the same layers blurred and mixed in plain code.
quenvar_add_benchmark(bench_effects
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_effects.cpp
  LIBS quenvar_designer quenvar_imaging Qt5::Gui)
