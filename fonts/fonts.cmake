# The built-in font database: the project's text under fonts/data,
# compressed by zu_embed into a generated source of the library.
add_executable(zu_embed ${CMAKE_SOURCE_DIR}/tools/zu_embed.cpp)
target_link_libraries(zu_embed PRIVATE ZLIB::ZLIB)

set(ZU_FONTDB_TEXT ${CMAKE_SOURCE_DIR}/fonts/data/DefaultFontDB.txt)
set(ZU_FONTDB_SOURCE ${CMAKE_BINARY_DIR}/generated/ZuDefaultFontDB.cpp)
add_custom_command(
  OUTPUT ${ZU_FONTDB_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND zu_embed ${ZU_FONTDB_TEXT} ${ZU_FONTDB_SOURCE}
          gZippedDefaultFontDB gDefaultFontDBLength
  DEPENDS zu_embed ${ZU_FONTDB_TEXT}
  COMMENT "Compressing the built-in font database"
  VERBATIM)
add_custom_target(zu_default_fontdb DEPENDS ${ZU_FONTDB_SOURCE})
target_sources(zuvari_objects PRIVATE ${ZU_FONTDB_SOURCE})
add_dependencies(zuvari_objects zu_default_fontdb)
