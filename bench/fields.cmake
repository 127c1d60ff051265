# The field sources on a private MariaDB server: an order's items walked as
# a text formatter walks them, with item fields and lists over the items,
# beside one prepared SELECT of the same items, components and component
# images run and fetched on the raw Connector/C API.
quenvar_add_benchmark(bench_field_sources
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_field_sources.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_document Qt5::Widgets)
