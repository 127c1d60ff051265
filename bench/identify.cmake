# Order-item identification: loading and the suggestion pass through the
# model against the same LIKE statements stepped directly.
quenvar_add_benchmark(bench_identify
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_identify.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchJob.cpp
  LIBS quenvar_orders Qt5::Widgets)
if(TARGET bench_identify)
  target_compile_definitions(bench_identify PRIVATE QUENVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
