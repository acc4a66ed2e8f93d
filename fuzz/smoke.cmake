# Smoke mode of the fuzz targets (any compiler, part of the tests): each target's
# entry point runs every seed of fuzz/corpus/<target>/ and a fixed number of
# mutations of them (fuzz/smoke_main.cpp). Included from tests/CMakeLists.txt.
set(KOVRA_FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
add_library(kovra_fuzz_smoke_support STATIC ${KOVRA_FUZZ_DIR}/fuzz_support.cpp ${KOVRA_FUZZ_DIR}/fuzz_support.h)
target_include_directories(kovra_fuzz_smoke_support PUBLIC ${KOVRA_FUZZ_DIR})
target_link_libraries(kovra_fuzz_smoke_support PUBLIC kovrahostdb kovrabank Qt6::Widgets)
target_compile_definitions(kovra_fuzz_smoke_support PRIVATE KOVRA_LAYOUT_DATA="${PROJECT_SOURCE_DIR}/tests/layouts")

set(KOVRA_FUZZ_SMOKE_RUNS 20000 CACHE STRING "Mutations each fuzz target runs in the smoke tests")
foreach(target fuzz_retorno_cnab240 fuzz_retorno_pagfor fuzz_retorno_leiautes fuzz_importa_lote)
  add_executable(${target}_smoke ${KOVRA_FUZZ_DIR}/${target}.cpp ${KOVRA_FUZZ_DIR}/smoke_main.cpp)
  target_link_libraries(${target}_smoke PRIVATE kovra_fuzz_smoke_support)
  add_test(NAME FuzzSmoke.${target}
           COMMAND ${target}_smoke ${KOVRA_FUZZ_SMOKE_RUNS} ${KOVRA_FUZZ_DIR}/corpus/${target})
  set_tests_properties(FuzzSmoke.${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endforeach()
