# Packs the content folders of the runtime tree (misc, model, skybox, shaders) into the data pack.
# They are staged in a folder of their own first, because the runtime folder also holds the
# executables and the pack itself.
foreach(var RUNTIME_DIR STAGE_DIR PACK_TOOL PACK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "pack_content.cmake: ${var} not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${STAGE_DIR})
foreach(sub misc model skybox shaders)
  if(IS_DIRECTORY ${RUNTIME_DIR}/${sub})
    file(COPY ${RUNTIME_DIR}/${sub} DESTINATION ${STAGE_DIR})
  endif()
endforeach()
execute_process(COMMAND ${PACK_TOOL} ${PACK} ${STAGE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "halvex-pack failed (${result})")
endif()
