# Compiler flags of the fuzzing build: every library the targets link is built with coverage for
# libFuzzer and with AddressSanitizer and UndefinedBehaviorSanitizer, so that a fault anywhere
# below a loader stops the run. UBSan's function check is left out: clang 14 cannot combine it
# with coroutines and fuzzer coverage. The targets themselves link -fsanitize=fuzzer (fuzz/).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DECANT_FUZZ needs clang (libFuzzer): configure with CXX=clang++-14 CC=clang-14 "
    "into a build tree of its own, as scripts/fuzz.sh does")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
