# Regenerates the lessons into OUTPUT_DIR and fails unless they match files/ byte for byte.
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(
    COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/lessongen.py" "${SOURCE_DIR}/resources/lessons" "${OUTPUT_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lessongen.py failed: ${result}")
endif()

file(GLOB generated RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*.rtf")
file(GLOB committed RELATIVE "${SOURCE_DIR}/files" "${SOURCE_DIR}/files/*.rtf")
list(SORT generated)
list(SORT committed)
if(NOT generated STREQUAL committed)
    message(FATAL_ERROR "files/ holds [${committed}] but the sources make [${generated}]")
endif()
foreach(name IN LISTS generated)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT_DIR}/${name}" "${SOURCE_DIR}/files/${name}"
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(SEND_ERROR "files/${name} differs from what lessongen.py makes; run scripts/render-lesson-pictures")
    endif()
endforeach()
