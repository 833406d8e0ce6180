# Embedding of skins and icons into programs, found at run time with
# duikit::FindResource(id, type). Include this file from the CMakeLists that
# defines the program (folders processed before kit/ cannot see it otherwise).
#
#   duikit_embed_skin(<target> ID <id> FOLDER <skin folder>)
#       zips the folder at build time with duikit_skin_packer (sorted names,
#       fixed time stamps, so the zip is reproducible) and embeds it as type
#       "ZIPRES".
#   duikit_embed_file(<target> ID <id> TYPE <type> FILE <file>)
#       embeds one file as it is (for example TYPE ICON with a PNG).

function(duikit_embed_file target)
  cmake_parse_arguments(E "" "ID;TYPE;FILE" "" ${ARGN})
  string(MAKE_C_IDENTIFIER "duikit_res_${target}_${E_ID}_${E_TYPE}" symbol)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbeddedResource.cpp.in ${source} @ONLY)
  set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${E_FILE})
  target_sources(${target} PRIVATE ${source})
endfunction()

function(duikit_embed_skin target)
  cmake_parse_arguments(E "" "ID;FOLDER" "" ${ARGN})
  file(GLOB_RECURSE files RELATIVE ${E_FOLDER} CONFIGURE_DEPENDS ${E_FOLDER}/*)
  list(SORT files)
  list(TRANSFORM files PREPEND ${E_FOLDER}/ OUTPUT_VARIABLE inputs)
  get_filename_component(name ${E_FOLDER} NAME)
  set(zip ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.zip)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND duikit_skin_packer ${zip} ${E_FOLDER}
    DEPENDS ${inputs} duikit_skin_packer
    COMMENT "Packing skin ${name} for ${target}"
    VERBATIM)
  duikit_embed_file(${target} ID ${E_ID} TYPE ZIPRES FILE ${zip})
endfunction()
