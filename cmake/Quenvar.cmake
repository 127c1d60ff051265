# Shared build helpers.

set(QUENVAR_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# CI builds with warnings as errors; a developer's build only shows them.
option(QUENVAR_WERROR "Compiler warnings are errors" OFF)
if(QUENVAR_WERROR)
  list(APPEND QUENVAR_WARNINGS -Werror)
endif()

# Precompiled headers: the Qt and standard headers most sources include,
# parsed once per target. A target gets them when it has enough sources to
# pay for the parse; the widget headers only where Qt Widgets is linked.
option(QUENVAR_PRECOMPILED_HEADERS "Precompiled Qt and standard headers per target" OFF)
# Unity sources are on: a cold build joined takes less than half the CPU
# time (what a fresh CI run on two cores needs); -DQUENVAR_UNITY_BUILD=OFF
# builds each source apart.
option(QUENVAR_UNITY_BUILD "Unity sources per target (but those on QUENVAR_NO_UNITY)" ON)
set(QUENVAR_UNITY_BATCH_SIZE 16 CACHE STRING "Sources joined per unity source")
set(QUENVAR_PCH_MIN_SOURCES 4)
# Test programs compile with light optimisation (QUENVAR_TEST_OPTIONS): their
# joined sources are long functions of assertions, on which -O3 spends half
# the build's time (a joined source of the document's db tests: 54 CPU
# seconds at -O3, 31 at -Og), while what they exercise is in our libraries,
# built as the build type says.
set(QUENVAR_TEST_OPTIONS ${QUENVAR_WARNINGS} $<$<COMPILE_LANGUAGE:CXX>:-Og>)
set(QUENVAR_PCH_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QMap> <QObject> <QString> <QStringList> <QVector>
  <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <stdexcept> <string> <utility>
  <vector>)
set(QUENVAR_PCH_GUI <QImage> <QPainter>)
set(QUENVAR_PCH_WIDGETS <QApplication> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)
set(QUENVAR_PCH_TEST <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir>)

# Unity builds join a target's sources a few at a time (QUENVAR_UNITY_BATCH_SIZE),
# so two sources of a target never define file-local names alike. A target
# whose sources cannot be joined would be listed here; a single source that
# cannot join (GLib headers after Qt's keywords) would get SKIP_UNITY_BUILD_INCLUSION.
if(NOT DEFINED QUENVAR_NO_UNITY)
  set(QUENVAR_NO_UNITY "")
endif()

# Targets whose sources include GLib (libgsf) headers, which use "signals"
# as a name: Qt's keywords, defined first by a precompiled Qt header, break them.
set(QUENVAR_NO_PCH quenvar_compoundfile)

# quenvar_speed_up_later(<target> <libs...> [TEST]): quenvar_speed_up once the
# folder is read, so sources added by target_sources in subfolders count.
function(quenvar_speed_up_later)
  list(JOIN ARGN "]] [[" args)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL quenvar_speed_up [[${args}]])")
endfunction()

# quenvar_speed_up(<target> <libs...> [TEST])
function(quenvar_speed_up target)
  cmake_parse_arguments(S "TEST" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS QUENVAR_PCH_MIN_SOURCES)
    return()
  endif()
  # What the target sees: Qt Widgets through a widget library, Qt Gui
  # through any of ours above platform/.
  set(headers ${QUENVAR_PCH_CORE})
  set(libs ${S_UNPARSED_ARGUMENTS})
  set(widgets ${libs})
  list(FILTER widgets INCLUDE REGEX "^(Qt5::Widgets|quenvar_controls|quenvar_app.*|quenvar_.*_ui)$")
  set(gui ${libs})
  list(FILTER gui INCLUDE REGEX "^(Qt5::Gui|quenvar_.*)$")
  list(REMOVE_ITEM gui quenvar_platform quenvar_pdf)
  if(S_TEST OR widgets)
    list(APPEND headers ${QUENVAR_PCH_GUI} ${QUENVAR_PCH_WIDGETS})
  elseif(gui)
    list(APPEND headers ${QUENVAR_PCH_GUI})
  endif()
  if(S_TEST)
    list(APPEND headers ${QUENVAR_PCH_TEST})
  endif()
  if(QUENVAR_PRECOMPILED_HEADERS AND NOT target IN_LIST QUENVAR_NO_PCH)
    target_precompile_headers(${target} PRIVATE ${headers})
    # Lets ccache cache through its preprocessor mode too (it hashes the .gch).
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
  if(QUENVAR_UNITY_BUILD AND NOT target IN_LIST QUENVAR_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUENVAR_UNITY_BATCH_SIZE})
    # A joined source is an included file to GCC, which then warns about
    # fixtures in anonymous namespaces as if they sat in a header.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# quenvar_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library for one subsystem folder; its folder's parent is on the
# include path, so headers are included as "base/Event.h", "platform/Variant.h".
function(quenvar_add_library target)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${L_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QUENVAR_WARNINGS})
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  quenvar_speed_up_later(${target} ${L_PUBLIC_LIBS} ${L_PRIVATE_LIBS})
endfunction()

# quenvar_add_gtest(<target> SOURCES ... LIBS ... [DB] [CUPS])
# One GoogleTest executable; each test case becomes a CTest test. DB tests get
# the label "db" and run inside the private MariaDB server fixture; CUPS tests
# get the label "cups" and run against the private CUPS server (CUPS_SERVER).
function(quenvar_add_gtest target)
  if(NOT QUENVAR_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "DB;CUPS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_compile_options(${target} PRIVATE ${QUENVAR_TEST_OPTIONS})
  target_link_libraries(${target} PRIVATE ${T_LIBS} quenvar_testsupport GTest::gtest GTest::gmock)
  quenvar_speed_up_later(${target} ${T_LIBS} TEST)
  if(T_CUPS)
    set(cups_labels cups)
    set(cups_fixtures cups)
    if(T_DB)
      list(APPEND cups_labels db)
      list(APPEND cups_fixtures mariadb)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${cups_labels}" FIXTURES_REQUIRED "${cups_fixtures}"
        ENVIRONMENT "CUPS_SERVER=${QUENVAR_TEST_CUPS_DIR}/cups.sock"
        # The queues and their job lists are shared: one test at a time.
        RESOURCE_LOCK cups_queues)
  elseif(T_DB)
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
  target_link_libraries(${target} PRIVATE ${B_LIBS} quenvar_bench_process benchmark::benchmark)
endfunction()

# quenvar_add_fuzz_target(<name> SOURCES ... LIBS ... [REPLAY_ALSO <folders or files>])
# A fuzz target (fuzz/README.md): its replay program and CTest test over
# fuzz/corpus/<name>/ in every build with tests, and with QUENVAR_FUZZ its
# libFuzzer program, made by the custom target "fuzz".
function(quenvar_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;REPLAY_ALSO" ${ARGN})
  set(common ${PROJECT_SOURCE_DIR}/fuzz/FuzzApplication.cpp ${PROJECT_SOURCE_DIR}/fuzz/FuzzBytes.h
    ${PROJECT_SOURCE_DIR}/fuzz/FuzzCheck.h ${PROJECT_SOURCE_DIR}/fuzz/FuzzFile.h ${PROJECT_SOURCE_DIR}/fuzz/FuzzTarget.h)
  if(QUENVAR_BUILD_TESTS)
    add_executable(fuzz_${name}_replay ${F_SOURCES} ${common} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_compile_options(fuzz_${name}_replay PRIVATE ${QUENVAR_WARNINGS})
    target_link_libraries(fuzz_${name}_replay PRIVATE ${F_LIBS} Qt5::Gui)
    add_test(NAME fuzz_${name}_replay
      COMMAND fuzz_${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name} ${F_REPLAY_ALSO})
    set_tests_properties(fuzz_${name}_replay PROPERTIES LABELS fuzz
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(QUENVAR_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES} ${common})
    target_compile_options(fuzz_${name} PRIVATE ${QUENVAR_WARNINGS})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} Qt5::Gui)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz fuzz_${name})
  endif()
endfunction()
