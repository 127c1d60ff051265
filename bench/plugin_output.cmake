# Printer plug-in output: 100 distinct 6 x 4 in pages of job pictures printed
# through the test plug-in to 300-dpi JPEG files, on a private MariaDB server,
# beside TurboJPEG, QPainter, one cmsDoTransform and tjCompress2 per page.
if(TARGET quenvar_test_printer_plugin)
  quenvar_add_benchmark(bench_plugin_output
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_plugin_output.cpp
    LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_print Qt5::Widgets PkgConfig::TURBOJPEG PkgConfig::LCMS2)
endif()
if(TARGET bench_plugin_output)
  add_dependencies(bench_plugin_output quenvar_test_printer_plugin)
  target_compile_definitions(bench_plugin_output PRIVATE
    QUENVAR_TEST_PRINTER_PLUGIN="$<TARGET_FILE:quenvar_test_printer_plugin>")
endif()
