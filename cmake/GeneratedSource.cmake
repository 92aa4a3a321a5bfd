# fxcore_generated_source(<var> <file> TOOL <tool> [ARGS <arg>...] [INPUTS <file>...] COMMENT <text>)
#
# A source file that one of the project's tools writes at build time: runs
# `<tool> <binary folder>/<file> <arg>...` whenever the tool or one of the
# inputs changes, and sets <var> to the file's path for a target's sources.
# Every generator of the build (the embedded programs, their native code, the
# panel pictures, the translator's test programs) takes its output first.
function(fxcore_generated_source var file)
  cmake_parse_arguments(PARSE_ARGV 2 gen "" "TOOL;COMMENT" "ARGS;INPUTS")
  if(NOT gen_TOOL OR NOT gen_COMMENT)
    message(FATAL_ERROR "fxcore_generated_source(${file}) needs TOOL and COMMENT")
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${file})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${gen_TOOL} ${output} ${gen_ARGS}
    DEPENDS ${gen_TOOL} ${gen_INPUTS}
    COMMENT "${gen_COMMENT}"
    VERBATIM)
  set(${var} ${output} PARENT_SCOPE)
endfunction()
