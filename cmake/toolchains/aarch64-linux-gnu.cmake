# Cross-compiling for Linux aarch64 with Debian's g++-aarch64-linux-gnu, against
# Debian's multiarch arm64 packages (libbearssl-dev:arm64, libgtest-dev:arm64).
# Test executables run under qemu-aarch64-static (user-mode emulation).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The cross toolchain's own sysroot, then the host's root for the multiarch
# libraries (/usr/lib/aarch64-linux-gnu) and the architecture-independent headers.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(KV_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(KV_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KV_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()
