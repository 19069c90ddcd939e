# The compiler every script builds with: the fuzz targets need clang's libFuzzer, and with its
# precompiled headers clang builds the whole project in about a third of GCC's processor time.
#     cmake -DCMAKE_TOOLCHAIN_FILE=cmake/Clang.cmake ...
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
