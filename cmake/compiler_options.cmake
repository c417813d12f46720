# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(ZAVRO_WERROR)
  add_compile_options(-Werror)
endif()

if(ZAVRO_SANITIZE)
  # -O1 keeps sanitized test runs fast enough for the larger storage tests.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -g
                      # g++ 12 reports false "maybe uninitialized" warnings inside the standard
                      # library (std::function in <regex>) when instrumented; the plain build keeps it.
                      -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZAVRO_FUZZ)
  # Coverage for libFuzzer in every library, and the sanitizers that turn faults into findings.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds a GoogleTest executable made of the given sources and registers its tests with CTest.
function(zavro_add_test_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)
endfunction()
