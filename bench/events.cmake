# Event bus: the cost of one fire over many sinks, and of removals during it.
quenvar_add_benchmark(bench_events
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventBench.cpp
  LIBS quenvar_base)
