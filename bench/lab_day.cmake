# A lab's day: the demo lab at 20 times its size, from the engine's refresh
# (the download from the portal double over loopback HTTPS) to every sheet
# written as a JPEG bitmap file by the workstation started in-process, beside
# the sum of the import's, the order list's and the bitmap files' bounds.
quenvar_add_benchmark(bench_lab_day
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_lab_day.cpp ${CMAKE_CURRENT_LIST_DIR}/ImportBound.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_app quenvar_portal_testsupport Qt5::Widgets Qt5::Network PkgConfig::TURBOJPEG PkgConfig::LCMS2)
if(TARGET bench_lab_day)
  target_compile_definitions(bench_lab_day PRIVATE QUENVAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUENVAR_DEMO_LAB="$<TARGET_FILE:quenvar_demo_lab>")
  add_dependencies(bench_lab_day quenvar_demo_lab)
endif()
