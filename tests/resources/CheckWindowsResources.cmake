# Compiles the Windows resource script with windres, reads the result back as text and
# checks the icon group, the version block and the manifest.
# Run with -DWINDRES=... -DRC=... -DOUT=...
execute_process(COMMAND ${WINDRES} --preprocessor=cpp -i ${RC} -O res -o ${OUT}.res
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres failed: ${errors}")
endif()
execute_process(COMMAND ${WINDRES} -J res -O rc -i ${OUT}.res
                OUTPUT_VARIABLE text RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "windres could not read back ${OUT}.res")
endif()

# Single-quoted fragments of the decompiled script, as windres writes them.
set(required
    [["MAINICON" 14 /* RT_GROUP_ICON */]]
    [[Has 1 elements]]
    [["\040\040\000\000", 1, 32,]]
    [[FILEVERSION 1, 0, 0, 0]]
    [[PRODUCTVERSION 1, 0, 0, 0]]
    [[BLOCK "040904E4"]]
    [[VALUE "FileVersion", "1.0.0.0"]]
    [[VALUE "ProductVersion", "1.0.0.0"]]
    [[VALUE "Translation", 0x409, 1252]]
    [[1 24 /* RT_MANIFEST */]]
    [[name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""]]
    [[level=""asInvoker""]])
foreach(fragment IN LISTS required)
    string(FIND "${text}" "${fragment}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "missing: ${fragment}")
    endif()
endforeach()

# No strings besides the two versions, no DPI awareness and no list of supported systems.
string(REGEX MATCHALL "VALUE \"" values "${text}")
list(LENGTH values count)
if(NOT count EQUAL 3)
    message(SEND_ERROR "expected 3 VALUE lines in the version block, found ${count}")
endif()
foreach(absent dpiAware dpiAwareness supportedOS)
    string(FIND "${text}" "${absent}" at)
    if(NOT at EQUAL -1)
        message(SEND_ERROR "the manifest must not declare ${absent}")
    endif()
endforeach()
