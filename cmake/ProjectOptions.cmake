# Every target links project_options: language level, include root, warnings, sanitizers,
# string defines.
add_library(project_options INTERFACE)
target_compile_features(project_options INTERFACE cxx_std_20)
# Every include names its path from the top of the tree: "client/net/Deframer.h".
target_include_directories(project_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(project_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(project_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS ASIO_STANDALONE ASIO_NO_DEPRECATED)

if(SANITIZE)
  string(REPLACE "," ";" _sanitizers "${SANITIZE}")
  foreach(s ${_sanitizers})
    if(NOT s MATCHES "^(address|undefined|thread)$")
      message(FATAL_ERROR "SANITIZE takes address, undefined or thread, not '${s}'")
    endif()
  endforeach()
  target_compile_options(project_options INTERFACE -fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=${SANITIZE})
endif()

# A fuzz build (clang): every library carries libFuzzer's coverage and the address and
# undefined-behaviour checks; the fuzz targets add libFuzzer's main.
option(WITH_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)
if(WITH_FUZZ)
  target_compile_options(project_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)
endif()
