# The Orders screen on a private MariaDB server: the queue's refill of
# 5,000 orders of 3 items over 20 jobs beside a bare QTableWidget filled with
# the same texts, colours and heights.
quenvar_add_benchmark(bench_orders_screen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_orders_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BenchJob.cpp
  LIBS quenvar_orders_ui Qt5::Widgets)
if(TARGET bench_orders_screen)
  target_compile_definitions(bench_orders_screen PRIVATE QUENVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
