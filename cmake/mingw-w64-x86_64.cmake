# Cross-builds the Windows programs with Debian's MinGW-w64 (the POSIX thread model, which
# std::thread and std::mutex need) and runs what the build and ctest start under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNWICK_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW_TRIPLET}-windres)

# Headers and libraries come from the MinGW sysroot and from the Windows dependencies built into
# the build folder (TARNWICK_WINDOWS_DEPS), never from the Linux system.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW_TRIPLET} ${TARNWICK_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# libxml2's own config carries LIBXML_STATIC; CMake's FindLibXml2 does not, and the link fails.
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)

# One self-contained .exe: only Windows' own DLLs are needed beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine wherever this system keeps it (scripts/build-windows passes what it found).
find_program(TARNWICK_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/libexec/wine
    DOC "Wine, which runs what the build and the tests start")
find_program(TARNWICK_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine
    /usr/libexec/wine DOC "Wine's server, which the installer test waits for")
set(CMAKE_CROSSCOMPILING_EMULATOR ${TARNWICK_WINE})
