# PDF writer: pages of JPEG pictures written to a PDF file beside the bare
# copy of the same JPEG bytes into one file.
quenvar_add_benchmark(bench_pdf_output
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pdf_output.cpp
  LIBS quenvar_bench_pictures quenvar_pdf quenvar_imaging Qt5::Gui)
