# Shared build helpers.

set(QUENVAR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# quenvar_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library for one subsystem folder; its folder's parent is on the
# include path, so headers are included as "base/Event.h", "platform/Variant.h".
function(quenvar_add_library target)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${L_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QUENVAR_WARNINGS})
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# quenvar_add_gtest(<target> SOURCES ... LIBS ... [DB])
# One GoogleTest executable; each test case becomes a CTest test. DB tests get
# the label "db" and run inside the private MariaDB server fixture.
function(quenvar_add_gtest target)
  if(NOT QUENVAR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "DB" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_compile_options(${target} PRIVATE ${QUENVAR_WARNINGS})
  target_link_libraries(${target} PRIVATE ${T_LIBS} quenvar_testsupport GTest::gtest GTest::gmock)
  if(T_DB)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS db FIXTURES_REQUIRED mariadb)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# quenvar_add_benchmark(<target> SOURCES ... LIBS ...)
function(quenvar_add_benchmark target)
  if(NOT QUENVAR_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()
