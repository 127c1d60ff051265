# Archives, object id ordering and digests.
quenvar_add_benchmark(bench_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/ArchiveBench.cpp LIBS quenvar_base)
