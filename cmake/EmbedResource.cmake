# embed_resource(TARGET TYPE NAME FILE)
#
# Compiles FILE into TARGET as the resource NAME of type TYPE, found at run
# time with modplayer::FindResource(TYPE, NAME). The generated source is added
# to TARGET itself: give the executable (or an object library it uses), since
# a static library would drop the registration, which nothing references.
# TARGET must link the modplayer library (or modplayer_core), which holds the
# registry.
#
# The embedding tool is built for the target; where the target's programs
# run only under an emulator (CMAKE_CROSSCOMPILING_EMULATOR, as
# tools/test-linux32 sets it to qemu-i386), the tool runs under it.
#
# On Windows the blob becomes a Win32 resource instead: a one-line resource
# script compiled by windres, found with FindResourceA.

set(EMBED_RESOURCE_TOOL_SOURCE "${CMAKE_CURRENT_LIST_DIR}/../tools/embed_resource.cpp")

function(embed_resource target type name file)
  if(WIN32)
    get_filename_component(input "${file}" ABSOLUTE)
    string(MAKE_C_IDENTIFIER "${target}_${type}_${name}" stem)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.rc")
    file(WRITE "${script}" "${name} ${type} \"${input}\"\n")
    target_sources(${target} PRIVATE "${script}")
    return()
  endif()
  if(NOT TARGET embed_resource)
    add_executable(embed_resource "${EMBED_RESOURCE_TOOL_SOURCE}")
  endif()
  get_filename_component(input "${file}" ABSOLUTE)
  string(MAKE_C_IDENTIFIER "${target}_${type}_${name}" stem)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/embedded"
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:embed_resource> "${output}" "${type}" "${name}" "${input}"
    DEPENDS embed_resource "${input}"
    COMMENT "Embedding ${file} as ${type} ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  set_source_files_properties("${output}" PROPERTIES
    INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:modplayer_internal,INTERFACE_INCLUDE_DIRECTORIES>")
endfunction()
