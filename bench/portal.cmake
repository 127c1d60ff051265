# The portal's order list: 500 orders of 4 items read into records, beside
# one bare QXmlStreamReader pass over the same bytes.
quenvar_add_benchmark(bench_portal
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_portal.cpp
  LIBS quenvar_orders Qt5::Core)
