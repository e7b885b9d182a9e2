# The template document free.kvx: its readable XML parts under
# resources/template are packed at build time, deterministically, into a
# .docx that the library carries as a byte array.
add_executable(vellumark_packdocx ${CMAKE_SOURCE_DIR}/cmake/packdocx.cpp)
target_link_libraries(vellumark_packdocx PRIVATE PkgConfig::LIBZIP PkgConfig::PUGIXML)

file(GLOB_RECURSE VELLUMARK_TEMPLATE_PARTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/template/*)
set(VELLUMARK_TEMPLATE_DOCX ${CMAKE_BINARY_DIR}/generated/free.kvx)
set(VELLUMARK_TEMPLATE_CPP ${CMAKE_BINARY_DIR}/generated/free_kvx.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${VELLUMARK_TEMPLATE_CPP} ${VELLUMARK_TEMPLATE_DOCX}
  COMMAND vellumark_packdocx ${CMAKE_SOURCE_DIR}/resources/template ${VELLUMARK_TEMPLATE_DOCX} ${VELLUMARK_TEMPLATE_CPP}
  DEPENDS vellumark_packdocx ${VELLUMARK_TEMPLATE_PARTS}
  COMMENT "Packing the template document free.kvx"
  VERBATIM)
list(APPEND VELLUMARK_GENERATED_SOURCES ${VELLUMARK_TEMPLATE_CPP})

# Help pages: every file of resources/help/ becomes the Qt resource
# ":/help/<file name>" (widgets/helppages.h opens them from a local copy).
file(GLOB VELLUMARK_HELP_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/help/*)
set(_vellumark_help_qrc "<RCC>\n  <qresource prefix=\"/help\">\n")
foreach(_file IN LISTS VELLUMARK_HELP_FILES)
  get_filename_component(_name ${_file} NAME)
  string(APPEND _vellumark_help_qrc "    <file alias=\"${_name}\">${_file}</file>\n")
endforeach()
string(APPEND _vellumark_help_qrc "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/vellumark_help.qrc CONTENT "${_vellumark_help_qrc}" @ONLY)
list(APPEND VELLUMARK_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/generated/vellumark_help.qrc)
