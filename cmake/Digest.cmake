# cmake -DFILE=<file> -DDIGEST=<digest file> -P Digest.cmake
# Writes FILE's SHA-256 into DIGEST, only when it is not what DIGEST holds already: the build
# takes a file left alone as unchanged, so what depends on the digest is made again only when
# FILE's bytes change, not whenever FILE is made again.
file(SHA256 "${FILE}" digest)
if(EXISTS "${DIGEST}")
  file(READ "${DIGEST}" before)
  if(before STREQUAL "${digest}\n")
    return()
  endif()
endif()
file(WRITE "${DIGEST}" "${digest}\n")
