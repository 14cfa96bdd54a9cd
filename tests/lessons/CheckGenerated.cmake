# Regenerates the lessons into OUTPUT_DIR and fails unless each matches its file in files/ byte for byte.
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(
    COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/lessongen.py" "${SOURCE_DIR}/resources/lessons" "${OUTPUT_DIR}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lessongen.py failed: ${result}")
endif()

# A lesson without a source is a document a course author wrote by hand; every source's lesson
# must be in files/ as the generator makes it.
file(GLOB generated RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*.rtf")
if(NOT generated)
    message(FATAL_ERROR "lessongen.py made no lessons")
endif()
foreach(name IN LISTS generated)
    if(NOT EXISTS "${SOURCE_DIR}/files/${name}")
        message(SEND_ERROR "files/${name} is missing; run scripts/render-lesson-pictures")
        continue()
    endif()
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT_DIR}/${name}" "${SOURCE_DIR}/files/${name}"
        RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(SEND_ERROR "files/${name} differs from what lessongen.py makes; run scripts/render-lesson-pictures")
    endif()
endforeach()
