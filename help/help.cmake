# The compiled help file. The pages in help/ are compiled with chmcmd into
# "沃岚超声工作站使用帮助.chm"; the build time that chmcmd stamps into the file
# is cleared so that two builds give the same bytes, and the result is
# embedded with its MD5 digest in the library wolan_help_file, which
# wolan_help links. chmlib reads the pages back at run time.

find_program(WOLAN_CHMCMD chmcmd REQUIRED)
find_path(WOLAN_CHMLIB_INCLUDE_DIR chm_lib.h REQUIRED)
find_library(WOLAN_CHMLIB_LIBRARY chm REQUIRED)
add_library(wolan_chmlib INTERFACE)
target_include_directories(wolan_chmlib INTERFACE ${WOLAN_CHMLIB_INCLUDE_DIR})
target_link_libraries(wolan_chmlib INTERFACE ${WOLAN_CHMLIB_LIBRARY})

set(WOLAN_HELP_DIR ${PROJECT_SOURCE_DIR}/help)
set(WOLAN_HELP_NAME "沃岚超声工作站使用帮助")
file(GLOB_RECURSE WOLAN_HELP_SOURCES CONFIGURE_DEPENDS
  ${WOLAN_HELP_DIR}/*.htm ${WOLAN_HELP_DIR}/*.css ${WOLAN_HELP_DIR}/*.png
  ${WOLAN_HELP_DIR}/*.hhp ${WOLAN_HELP_DIR}/*.hhc ${WOLAN_HELP_DIR}/*.hhk)

# Host tool: clears the build time in the compiled file and writes it out as
# a C++ byte array with its digest.
add_executable(wolan_help_embed ${WOLAN_HELP_DIR}/embed_help_file.cpp)
target_link_libraries(wolan_help_embed PRIVATE Qt6::Core wolan_chmlib)

set(help_stage ${CMAKE_CURRENT_BINARY_DIR}/help_stage)
set(help_chm ${help_stage}/${WOLAN_HELP_NAME}.chm)
set(help_cpp ${CMAKE_CURRENT_BINARY_DIR}/help_file_data.cpp)
add_custom_command(
  OUTPUT ${help_cpp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${help_stage}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${WOLAN_HELP_DIR} ${help_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${help_stage} ${WOLAN_CHMCMD} --verbosity 0 ${WOLAN_HELP_NAME}.hhp
  COMMAND wolan_help_embed ${help_chm} ${help_cpp}
  DEPENDS ${WOLAN_HELP_SOURCES} wolan_help_embed
  COMMENT "Compiling the help file"
  VERBATIM)

add_library(wolan_help_file STATIC ${help_cpp})
target_include_directories(wolan_help_file PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(wolan_help_file PUBLIC wolan_chmlib)
