# The arrangement engine: loading a stored result beside Base64, zlib and
# std::from_chars over the same text; solving pages of 40 to 2,000 portraits.
quenvar_add_benchmark(bench_arrangement
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_arrangement.cpp
  LIBS quenvar_arrangement ZLIB::ZLIB)
