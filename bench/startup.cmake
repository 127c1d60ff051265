# Start-up to the first usable window on a private MariaDB server with the
# portal double on loopback HTTPS, beside a bare Connector/C connect with the
# schema check, a bare QNetworkAccessManager GET and a bare QMainWindow with
# three bare screens.
quenvar_add_benchmark(bench_startup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_app quenvar_portal_testsupport Qt5::Widgets Qt5::Network)
