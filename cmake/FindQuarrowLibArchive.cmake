# libarchive as one imported target, Quarrow::LibArchive, on Linux and on Windows:
#
#   find_package(QuarrowLibArchive REQUIRED)
#   target_link_libraries(my_target PRIVATE Quarrow::LibArchive)
#
# The target is global, and calling find_package again anywhere in the tree is harmless.
#
# Linux: Debian's libarchive-dev, as CMake's FindLibArchive finds it (the shared library).
#
# Windows (MinGW-w64 cross-build): the static libarchive, bzip2 and liblzma that
# scripts/windows-libs builds from Debian's sources, and Debian's MinGW zlib
# (libz-mingw-w64-dev). Configure with the prefix the script prints:
#
#   cmake ... -DQUARROW_MINGW_LIBS="$(scripts/windows-libs)"
#
# The target defines LIBARCHIVE_STATIC (without it archive.h declares its functions as DLL
# imports) and links, in this order, libarchive_static.a, libbz2.a, liblzma.a, libz.a and
# bcrypt (Windows' CNG, for zip's AES encryption; bcrypt.dll ships with Windows).
#
# Sets QuarrowLibArchive_FOUND and QuarrowLibArchive_VERSION (libarchive's version).

include(FindPackageHandleStandardArgs)

if(WIN32)
  set(QUARROW_MINGW_LIBS "" CACHE PATH
      "Prefix printed by scripts/windows-libs: static libarchive, bzip2 and liblzma for Windows")
  set(_quarrow_la_files include/archive.h include/archive_entry.h lib/libarchive_static.a
                        lib/libbz2.a lib/liblzma.a quarrow-mingw-libs.txt)
  # Paths are checked directly rather than cached by find_library, so that a new prefix (new
  # sources, or a changed script) takes effect on the next configure.
  set(QuarrowLibArchive_PREFIX "")
  if(QUARROW_MINGW_LIBS)
    set(QuarrowLibArchive_PREFIX "${QUARROW_MINGW_LIBS}")
    foreach(_quarrow_la_file IN LISTS _quarrow_la_files)
      if(NOT EXISTS "${QUARROW_MINGW_LIBS}/${_quarrow_la_file}")
        set(QuarrowLibArchive_PREFIX "")
      endif()
    endforeach()
  endif()
  # Debian's MinGW zlib, the static archive by name: "z" alone would find the DLL's import
  # library first.
  find_library(QuarrowLibArchive_ZLIB NAMES libz.a)

  set(QuarrowLibArchive_VERSION "")
  if(QuarrowLibArchive_PREFIX)
    file(STRINGS "${QuarrowLibArchive_PREFIX}/quarrow-mingw-libs.txt" _quarrow_la_line
         REGEX "^libarchive ")
    string(REGEX REPLACE "^libarchive ([0-9.]+).*" "\\1" QuarrowLibArchive_VERSION "${_quarrow_la_line}")
  endif()
  find_package_handle_standard_args(QuarrowLibArchive
    REQUIRED_VARS QuarrowLibArchive_PREFIX QuarrowLibArchive_ZLIB
    VERSION_VAR QuarrowLibArchive_VERSION
    REASON_FAILURE_MESSAGE
      "the Windows build needs the libraries scripts/windows-libs builds: configure with -DQUARROW_MINGW_LIBS=\"$(scripts/windows-libs)\" (now \"${QUARROW_MINGW_LIBS}\"), and install libz-mingw-w64-dev")

  if(QuarrowLibArchive_FOUND AND NOT TARGET Quarrow::LibArchive)
    add_library(Quarrow::LibArchive STATIC IMPORTED GLOBAL)
    set_target_properties(Quarrow::LibArchive PROPERTIES
      IMPORTED_LOCATION "${QuarrowLibArchive_PREFIX}/lib/libarchive_static.a"
      INTERFACE_INCLUDE_DIRECTORIES "${QuarrowLibArchive_PREFIX}/include"
      INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC
      INTERFACE_LINK_LIBRARIES "${QuarrowLibArchive_PREFIX}/lib/libbz2.a;${QuarrowLibArchive_PREFIX}/lib/liblzma.a;${QuarrowLibArchive_ZLIB};bcrypt")
  endif()
else()
  find_package(LibArchive QUIET)
  set(QuarrowLibArchive_VERSION "${LibArchive_VERSION}")
  find_package_handle_standard_args(QuarrowLibArchive
    REQUIRED_VARS LibArchive_LIBRARY LibArchive_INCLUDE_DIR
    VERSION_VAR QuarrowLibArchive_VERSION
    REASON_FAILURE_MESSAGE "install Debian's libarchive-dev")

  if(QuarrowLibArchive_FOUND AND NOT TARGET Quarrow::LibArchive)
    add_library(Quarrow::LibArchive UNKNOWN IMPORTED GLOBAL)
    set_target_properties(Quarrow::LibArchive PROPERTIES
      IMPORTED_LOCATION "${LibArchive_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${LibArchive_INCLUDE_DIR}")
  endif()
endif()
