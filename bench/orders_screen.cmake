# The Orders screen on a private MariaDB server: the queue's refill of
# 5,000 orders of 3 items over 20 jobs, its grid painted, beside a row model
# of the same tree with its visible rows drawn by QPainter; the first preview
# draft of a 4-hole
# package page beside one prepared SELECT of its thumbnails on Connector/C,
# TurboJPEG and QPainter.
quenvar_add_benchmark(bench_orders_screen
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_orders_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/OrdersPreviewBench.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_orders_ui Qt5::Widgets PkgConfig::TURBOJPEG)
