# Picture stores: one per form, packed by tools/pack from a layout and its art, then embedded
# in a program under the form class in capitals. Two sets, each in a folder of <Form>.store
# files:
#
#   the program's stores   <store folder>/: assets/<Form>.layout with its art. The program, the
#                          catalogue tests and the end-to-end tests embed them.
#   the small stores       <store folder>/small/: the small forms' stores as above, and the five
#                          sheets' layouts with every picture shrunk to an eighth of its size
#                          (tests/small_stores/shrink_layout.py). The same components, so a run
#                          writes the same files in the same order, each of a few bytes. The fast
#                          unit tests embed them: packed in seconds, where the sheets' own
#                          pictures take minutes.
#
# A native build packs both, into build/<preset>/stores. A build given VARNEL_STORE_DIR takes
# them from there instead, as a native build made them: the Windows cross build cannot run the
# packer, and the sanitizer build's would only pack the same bytes again, several times slower.
#
# Output:
#   VARNEL_STORE_FOLDER     the folder of the program's stores this build embeds
#   VARNEL_PACKS_STORES     whether this build packs them (and draws the icon beside them)
#   VARNEL_STORE_RESOURCES  sources a program that embeds the program's stores adds (the .rc
#                           file on Windows; empty elsewhere)
#   varnel_stores           elsewhere than on Windows: the table of the program's stores, to link
#   varnel_small_stores     elsewhere than on Windows: the table of the small stores, to link

# Forms whose layouts are packed, by form class; the sheets among them.
set(VARNEL_STORE_FORMS TFormProceda TMenuPrincipal TPictureShow tbotoes tbotoes1 tbotoes2 tbotoes3 tBotoes5)
set(VARNEL_SHEET_FORMS tbotoes tbotoes1 tbotoes2 tbotoes3 tBotoes5)

set(VARNEL_ART_DIR "${CMAKE_CURRENT_SOURCE_DIR}/assets/art" CACHE PATH
    "Folder of real product art (<Form>/<component>.<slot>.bmp|jpg); may be absent")
if(CMAKE_CROSSCOMPILING)
  set(default_store_dir "${CMAKE_CURRENT_SOURCE_DIR}/build/native/stores")
else()
  set(default_store_dir "")
endif()
set(VARNEL_STORE_DIR "${default_store_dir}" CACHE PATH
    "Stores made by a native build, embedded by this build; empty: pack them here (native builds)")
if(VARNEL_STORE_DIR STREQUAL "")
  if(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "A cross build cannot pack its stores: set VARNEL_STORE_DIR to the stores "
                        "of a native build.")
  endif()
  set(VARNEL_PACKS_STORES ON)
  set(VARNEL_STORE_FOLDER "${CMAKE_CURRENT_BINARY_DIR}/stores")
else()
  set(VARNEL_PACKS_STORES OFF)
  set(VARNEL_STORE_FOLDER "${VARNEL_STORE_DIR}")
endif()
set(small_folder "${VARNEL_STORE_FOLDER}/small")

set(store_files)        # the program's stores
set(small_store_files)  # the small stores
foreach(form IN LISTS VARNEL_STORE_FORMS)
  list(APPEND store_files "${VARNEL_STORE_FOLDER}/${form}.store")
  if(form IN_LIST VARNEL_SHEET_FORMS)
    list(APPEND small_store_files "${small_folder}/${form}.store")
  else()
    list(APPEND small_store_files "${VARNEL_STORE_FOLDER}/${form}.store")
  endif()
endforeach()

if(NOT VARNEL_PACKS_STORES)
  foreach(store IN LISTS store_files small_store_files)
    if(NOT EXISTS "${store}")
      message(FATAL_ERROR "No store ${store}: build the native preset first (it packs the "
                          "stores), or point VARNEL_STORE_DIR at the stores of a native build.")
    endif()
  endforeach()
else()
  # A store is packed again when its layout or art changes, or when the packer's own bytes do:
  # the packer is relinked whenever a source it includes changes, mostly to the same bytes, and
  # packing all the stores again takes minutes. Its digest is written only when it changes.
  set(pack_digest "${CMAKE_CURRENT_BINARY_DIR}/pack.sha256")
  add_custom_command(
    OUTPUT "${pack_digest}"
    COMMAND ${CMAKE_COMMAND} "-DFILE=$<TARGET_FILE:pack>" "-DDIGEST=${pack_digest}"
            -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Digest.cmake"
    DEPENDS pack "${CMAKE_CURRENT_SOURCE_DIR}/cmake/Digest.cmake"
    COMMENT "Taking the packer's digest"
    VERBATIM)
  file(GLOB_RECURSE art CONFIGURE_DEPENDS "${VARNEL_ART_DIR}/*")
  set(shrink "${CMAKE_CURRENT_SOURCE_DIR}/tests/small_stores/shrink_layout.py")
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  foreach(form IN LISTS VARNEL_STORE_FORMS)
    set(layout "${CMAKE_CURRENT_SOURCE_DIR}/assets/${form}.layout")
    # The packer's target name as the command makes the packer be built first; the digest, not
    # the packer's file, says when its stores are out of date.
    add_custom_command(
      OUTPUT "${VARNEL_STORE_FOLDER}/${form}.store"
      COMMAND pack "${layout}" "${VARNEL_ART_DIR}" "${VARNEL_STORE_FOLDER}/${form}.store"
      DEPENDS "${layout}" ${art} "${pack_digest}"
      COMMENT "Packing ${form}"
      VERBATIM)
    if(form IN_LIST VARNEL_SHEET_FORMS)
      # Generated art only: the small stores draw every picture at its shrunk size.
      add_custom_command(
        OUTPUT "${small_folder}/${form}.layout"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${small_folder}"
        COMMAND ${Python3_EXECUTABLE} "${shrink}" "${layout}" "${small_folder}/${form}.layout"
        DEPENDS "${layout}" "${shrink}"
        COMMENT "Shrinking the pictures of ${form}'s layout"
        VERBATIM)
      add_custom_command(
        OUTPUT "${small_folder}/${form}.store"
        COMMAND pack "${small_folder}/${form}.layout" "${small_folder}/no-art"
                "${small_folder}/${form}.store"
        DEPENDS "${small_folder}/${form}.layout" "${pack_digest}"
        COMMENT "Packing ${form} small"
        VERBATIM)
    endif()
  endforeach()
endif()

# The lines of a C++ asm() statement that put FILE's bytes in the current section between the
# labels <LABEL>_begin and <LABEL>_end, for programs that embed files without a resource
# compiler.
function(varnel_incbin_lines out label file)
  string(CONCAT lines "    \"${label}_begin:\\n\"\n"
                      "    \".incbin \\\"${file}\\\"\\n\"\n"
                      "    \"${label}_end:\\n\"\n")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# varnel_store_table(<target> <file stem> <store file>...): an object library holding the table
# of (name, begin, end) of the stores given, one per form of VARNEL_STORE_FORMS in that order,
# their bytes pulled in by the assembler. A program links one such table (platform/Resources.h
# reads it); the build fails to link one that has none.
function(varnel_store_table target stem)
  set(table "${CMAKE_CURRENT_BINARY_DIR}/${stem}.cpp")
  set(asm "")
  set(decl "")
  set(rows "")
  set(i 0)
  foreach(form store IN ZIP_LISTS VARNEL_STORE_FORMS ARGN)
    string(TOUPPER "${form}" resource)
    varnel_incbin_lines(lines "varnel_store_${i}" "${store}")
    string(APPEND asm "${lines}" "    \".balign 16\\n\"\n")
    string(APPEND decl "extern const std::uint8_t varnel_store_${i}_begin[];\n"
                       "extern const std::uint8_t varnel_store_${i}_end[];\n")
    string(APPEND rows "    {\"${resource}\", varnel_store_${i}_begin, varnel_store_${i}_end},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(text "")
  string(APPEND text "// Generated by cmake/Stores.cmake: the stored layouts, embedded.\n"
                     "#include <cstdint>\n\n")
  if(NOT asm STREQUAL "")
    string(APPEND text "asm(\".section .rodata.varnel_stores,\\\"a\\\"\\n\"\n"
                       "    \".balign 16\\n\"\n${asm}    \".previous\\n\");\n\n")
  endif()
  string(APPEND text "extern \"C\" {\n${decl}\n"
                     "struct VarnelResource {\n"
                     "  const char* name;\n"
                     "  const std::uint8_t* begin;\n"
                     "  const std::uint8_t* end;\n"
                     "};\n"
                     "extern const VarnelResource varnel_resources[] = {\n${rows}"
                     "    {nullptr, nullptr, nullptr}};\n}\n")
  file(CONFIGURE OUTPUT "${table}" CONTENT "${text}" @ONLY)
  set_source_files_properties("${table}" PROPERTIES OBJECT_DEPENDS "${ARGN}")
  # The stores as sources too, so that the build makes them before it assembles the table.
  add_library(${target} OBJECT "${table}" ${ARGN})
endfunction()

set(VARNEL_STORE_RESOURCES)
if(WIN32)
  enable_language(RC)
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/stores.rc")
  set(text "// Generated by cmake/Stores.cmake: the stored layouts as RCDATA resources.\n")
  foreach(form IN LISTS VARNEL_STORE_FORMS)
    string(TOUPPER "${form}" resource)
    string(APPEND text "${resource} RCDATA \"${VARNEL_STORE_FOLDER}/${form}.store\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${rc}" CONTENT "${text}" @ONLY)
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${store_files}")
  set(VARNEL_STORE_RESOURCES "${rc}")
else()
  varnel_store_table(varnel_stores EmbeddedStores ${store_files})
  varnel_store_table(varnel_small_stores EmbeddedSmallStores ${small_store_files})
endif()
