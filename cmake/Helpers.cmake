# quillon_test(NAME name SOURCES ... LIBS ... [LABELS unit|e2e|x11 ...])
# One GoogleTest executable, registered with ctest under the given labels (default: unit).
function(quillon_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  # The programs a test starts speak the system's own language whatever the session asks for
  # (a test that wants another sets it).
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
    ENVIRONMENT "QUILLON_SOURCE_DIR=${CMAKE_SOURCE_DIR};QUILLON_BIN_DIR=${CMAKE_BINARY_DIR}/bin;LANGUAGE=;LC_ALL=;LC_MESSAGES=;LANG=C.UTF-8")
endfunction()

# quillon_bench(NAME name SOURCES ... LIBS ...): a Google Benchmark executable that `make bench` runs.
function(quillon_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# quillon_fuzz(NAME name SOURCES ... LIBS ...): a libFuzzer target, built only with QUILLON_FUZZ.
# `make fuzz` runs every executable in build-fuzz/fuzz for a few seconds each.
function(quillon_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(NOT TARGET fuzz_all)
    add_custom_target(fuzz_all)
  endif()
  add_dependencies(fuzz_all ${F_NAME})
endfunction()
