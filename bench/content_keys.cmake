# Content keys: the key of a 24-megapixel background beside one MD5 of the
# same BGR rows in memory.
quenvar_add_benchmark(bench_content_keys
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_content_keys.cpp
  LIBS quenvar_bench_pictures quenvar_document Qt5::Gui)
