# The online order import on a private MariaDB server with the portal double
# on loopback HTTPS: 1,000 order items through DownloadOnlineOrders, beside a
# bare QNetworkAccessManager, one QXmlStreamReader pass and Connector/C's
# array binding in one transaction.
quenvar_add_benchmark(bench_import
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ImportBound.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_orders quenvar_portal_testsupport Qt5::Widgets Qt5::Network)
