# zstd for both builds, one version and one code: the target varnel_zstd gives zstd.h and the
# decoder (natively the encoder too, for the packer).
#
#   native builds   Debian's libzstd-dev, linked like the system's other libraries;
#   Windows build   a static library compiled from Debian's source package of the same version
#                   as the installed libzstd-dev, patched as Debian patches it.
#                   scripts/install-deps.sh fetches that source once, with apt-get source, into
#                   ${XDG_CACHE_HOME:-$HOME/.cache}/varnel/libzstd-<version>; the cache variable
#                   VARNEL_ZSTD_SOURCE names another folder. The build fetches nothing.
#
# Output:
#   varnel_zstd                  the library target
#   VARNEL_ZSTD_VERSION          the library's version (zstd.h), e.g. 1.5.4
#   VARNEL_ZSTD_DEBIAN_VERSION   the Debian version of the package or source it comes from

# The version zstd.h declares, as MAJOR.MINOR.RELEASE.
function(varnel_zstd_header_version header out)
  file(STRINGS "${header}" lines REGEX "^#define ZSTD_VERSION_(MAJOR|MINOR|RELEASE) +[0-9]+")
  set(parts "")
  foreach(part MAJOR MINOR RELEASE)
    set(number "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^#define ZSTD_VERSION_${part} +([0-9]+)")
        set(number "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    if(number STREQUAL "")
      message(FATAL_ERROR "${header} declares no ZSTD_VERSION_${part}")
    endif()
    list(APPEND parts "${number}")
  endforeach()
  list(JOIN parts "." version)
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# The Debian version of the installed libzstd-dev: the version the native builds link, and the
# version whose source the Windows build compiles.
execute_process(COMMAND dpkg-query -W -f=\${Version} libzstd-dev
                OUTPUT_VARIABLE installed_zstd RESULT_VARIABLE dpkg_result ERROR_QUIET)
if(NOT dpkg_result EQUAL 0 OR installed_zstd STREQUAL "")
  message(FATAL_ERROR "libzstd-dev is not installed: run scripts/install-deps.sh (make deps)")
endif()

# The native library's header: the version both builds must have.
find_path(VARNEL_ZSTD_NATIVE_INCLUDE zstd.h PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT VARNEL_ZSTD_NATIVE_INCLUDE)
  message(FATAL_ERROR "No /usr/include/zstd.h: run scripts/install-deps.sh (make deps)")
endif()
varnel_zstd_header_version("${VARNEL_ZSTD_NATIVE_INCLUDE}/zstd.h" native_zstd_version)

if(NOT WIN32)
  find_library(VARNEL_ZSTD_LIBRARY zstd REQUIRED)
  add_library(varnel_zstd INTERFACE)
  target_include_directories(varnel_zstd SYSTEM INTERFACE "${VARNEL_ZSTD_NATIVE_INCLUDE}")
  target_link_libraries(varnel_zstd INTERFACE "${VARNEL_ZSTD_LIBRARY}")
  set(VARNEL_ZSTD_VERSION "${native_zstd_version}")
  set(VARNEL_ZSTD_DEBIAN_VERSION "${installed_zstd}")
  message(STATUS "zstd ${VARNEL_ZSTD_VERSION}: Debian's libzstd-dev ${installed_zstd}, "
                 "${VARNEL_ZSTD_LIBRARY}")
  return()
endif()

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(zstd_cache "$ENV{XDG_CACHE_HOME}/varnel")
else()
  set(zstd_cache "$ENV{HOME}/.cache/varnel")
endif()
# Empty, the folder follows the installed version, so an upgrade of libzstd-dev needs no
# reconfiguring by hand.
set(VARNEL_ZSTD_SOURCE "" CACHE PATH
    "Debian's zstd source (apt-get source libzstd), unpacked and patched, for the Windows build; empty: the one scripts/install-deps.sh keeps")
set(zstd_source "${VARNEL_ZSTD_SOURCE}")
if(zstd_source STREQUAL "")
  set(zstd_source "${zstd_cache}/libzstd-${installed_zstd}")
endif()
if(NOT EXISTS "${zstd_source}/lib/zstd.h" OR NOT EXISTS "${zstd_source}/debian/changelog")
  message(FATAL_ERROR
          "No zstd source for the Windows build in ${zstd_source}: run scripts/install-deps.sh "
          "(make deps), which fetches Debian's source of libzstd ${installed_zstd} into "
          "${zstd_cache}/libzstd-${installed_zstd}.")
endif()

# The source is Debian's package of the installed version: its changelog's first entry names
# that version, and its zstd.h the same library version as the native header.
file(STRINGS "${zstd_source}/debian/changelog" first_entry LIMIT_COUNT 1)
if(NOT first_entry MATCHES "^libzstd \\(([^)]+)\\)")
  message(FATAL_ERROR "${zstd_source}/debian/changelog does not start with a libzstd entry")
endif()
set(VARNEL_ZSTD_DEBIAN_VERSION "${CMAKE_MATCH_1}")
varnel_zstd_header_version("${zstd_source}/lib/zstd.h" VARNEL_ZSTD_VERSION)
if(NOT VARNEL_ZSTD_DEBIAN_VERSION STREQUAL installed_zstd
   OR NOT VARNEL_ZSTD_VERSION STREQUAL native_zstd_version)
  message(FATAL_ERROR
          "The zstd source ${zstd_source} is libzstd ${VARNEL_ZSTD_DEBIAN_VERSION} (zstd "
          "${VARNEL_ZSTD_VERSION}), the installed libzstd-dev ${installed_zstd} (zstd "
          "${native_zstd_version}): both builds must decode with one version. Run "
          "scripts/install-deps.sh (make deps).")
endif()
# dpkg-source leaves .pc/applied-patches when it has applied Debian's patches.
if(EXISTS "${zstd_source}/debian/patches/series" AND NOT EXISTS "${zstd_source}/.pc/applied-patches")
  message(FATAL_ERROR "${zstd_source} is not patched: unpack it with apt-get source (run "
                      "scripts/install-deps.sh after removing the folder)")
endif()
message(STATUS "zstd ${VARNEL_ZSTD_VERSION}: the decoder compiled from Debian's source "
               "${VARNEL_ZSTD_DEBIAN_VERSION}, ${zstd_source}")

# The decoder: what lib/common and lib/decompress hold. The x86-64 assembly of the Huffman
# decoder is for other targets; the C code decodes the same. Frames of zstd's legacy formats
# (before 0.8) are not decoded: nothing of ours makes them.
enable_language(C)
file(GLOB zstd_sources "${zstd_source}/lib/common/*.c" "${zstd_source}/lib/decompress/*.c")
add_library(varnel_zstd STATIC ${zstd_sources})
target_include_directories(varnel_zstd SYSTEM PUBLIC "${zstd_source}/lib")
# Debian's code as Debian compiles it: the project's warning flags (C++ ones among them) are
# for our code. No folder of the build machine goes into the objects, so the program stays
# reproducible wherever the cache lies.
set_property(TARGET varnel_zstd PROPERTY COMPILE_OPTIONS
             "-ffile-prefix-map=${zstd_source}/=libzstd-${VARNEL_ZSTD_DEBIAN_VERSION}/")
target_compile_definitions(varnel_zstd PRIVATE ZSTD_LEGACY_SUPPORT=0 ZSTD_DISABLE_ASM)
