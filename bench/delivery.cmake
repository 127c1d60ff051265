# Digital delivery on a private MariaDB server: the queue reload of 500 of
# 2,000 queued orders merged into an empty model and into one holding the
# same rows, beside the same SELECT streamed through Connector/C into a plain
# row vector, or compared with the rows it holds.
quenvar_add_benchmark(bench_delivery
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_delivery.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_delivery Qt5::Widgets)

# Digital delivery: a component's picture (an 8 x 10 in page of two
# 24-megapixel pictures rendered to sRGB and encoded) beside TurboJPEG,
# QPainter, one cmsDoTransform and tjCompress2; the signed upload of a
# rendered picture to the storage double (s3rver under node), beside a bare
# QNetworkAccessManager HEAD and PUT of the same bytes and headers.
if(TARGET quenvar_storage_testsupport)
  quenvar_add_benchmark(bench_delivery_component
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_delivery_component.cpp
      ${CMAKE_CURRENT_LIST_DIR}/ComponentRenderBench.cpp
    LIBS quenvar_bench_pictures quenvar_delivery quenvar_storage_testsupport Qt5::Network PkgConfig::TURBOJPEG PkgConfig::LCMS2)
endif()
