# The image store on a private MariaDB server: the first screen of 1,000
# image records beside one plain SELECT of the same rows and columns.
quenvar_add_benchmark(bench_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_images.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_document Qt5::Widgets)

# Adding a 24-megapixel JPEG kept in its file (decoding, thumbnail and a
# three-size auxiliary ladder) beside decoding it and inserting the same rows.
quenvar_add_benchmark(bench_add_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_add_images.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchPhotoJob.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_document quenvar_imaging Qt5::Widgets)

# Rebuilding the thumbnail of a 24-megapixel JPEG kept in its file (decoding,
# thumbnail and a three-size auxiliary ladder written) beside TurboJPEG's
# scaled decode, the same shrinks to the same sizes and their encoding.
quenvar_add_benchmark(bench_replace_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_replace_images.cpp ${CMAKE_CURRENT_LIST_DIR}/BenchPhotoJob.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_document quenvar_imaging Qt5::Widgets PkgConfig::TURBOJPEG)

# Half the size of a 12-megapixel JPEG kept in its file as a Qt image beside
# the Qt reader decoding the file at that size.
quenvar_add_benchmark(bench_qt_images
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_qt_images.cpp
  LIBS quenvar_bench_server quenvar_bench_job quenvar_bench_pictures quenvar_document quenvar_imaging Qt5::Widgets)
