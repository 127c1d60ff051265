# Digital delivery: the signed upload of a rendered picture to the storage
# double (s3rver under node), beside a bare QNetworkAccessManager HEAD and
# PUT of the same bytes and headers.
if(TARGET quenvar_storage_testsupport)
  quenvar_add_benchmark(bench_delivery_component
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_delivery_component.cpp
    LIBS quenvar_delivery quenvar_storage_testsupport Qt5::Network)
endif()
