# quenvar_header_check: compiles every public header of our libraries alone
# (one source each holding nothing but its include), so a header that leans
# on its includer's includes fails the build. No precompiled headers, no
# unity sources: each header really is alone. Not part of the default build
# (four hundred small compiles); scripts/test.sh, and so CI, builds it.
set(QUENVAR_HEADER_FOLDERS platform imaging base controls document templates render pages print orders delivery
  designer app)
set(QUENVAR_HEADER_LIBS quenvar_app quenvar_orders_ui quenvar_orders quenvar_net quenvar_arrangement quenvar_pdf
  quenvar_render_ui quenvar_templates_ui quenvar_document_ui quenvar_compoundfile quenvar_controls quenvar_sql
  quenvar_svg)

set(header_sources "")
foreach(folder IN LISTS QUENVAR_HEADER_FOLDERS)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER headers EXCLUDE REGEX "(^|/)tests/")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} stem)
    set(source ${CMAKE_BINARY_DIR}/header_check/${stem}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND header_sources ${source})
  endforeach()
endforeach()

add_library(quenvar_header_check OBJECT EXCLUDE_FROM_ALL ${header_sources})
foreach(lib IN LISTS QUENVAR_HEADER_LIBS)
  if(TARGET ${lib})
    target_link_libraries(quenvar_header_check PRIVATE ${lib})
  endif()
endforeach()
pkg_check_modules(HEADER_CHECK_GSF REQUIRED IMPORTED_TARGET libgsf-1)
target_link_libraries(quenvar_header_check PRIVATE PkgConfig::LCMS2 PkgConfig::TURBOJPEG PkgConfig::LIBJPEG
  PkgConfig::HEADER_CHECK_GSF Zint::Zint)
target_compile_options(quenvar_header_check PRIVATE ${QUENVAR_WARNINGS} -O0)
set_target_properties(quenvar_header_check PROPERTIES AUTOMOC OFF DISABLE_PRECOMPILE_HEADERS ON UNITY_BUILD OFF)
