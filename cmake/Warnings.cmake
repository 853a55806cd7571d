# The warnings each target is built with. Every target gets the common set; the core,
# which decides every byte of a page, and the command line above it also refuse silent
# narrowing and sign changes.
set(TALVORA_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-qual -Wundef
    -Wnon-virtual-dtor -Woverloaded-virtual -Wformat=2 -Wnull-dereference)
# What each compiler can tell beyond that: a condition tested twice in one if-else chain,
# and tests joined by && or || that are always true or always false.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND TALVORA_WARNINGS -Wduplicated-cond -Wlogical-op)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    list(APPEND TALVORA_WARNINGS -Wtautological-overlap-compare)
endif()
set(TALVORA_STRICT_WARNINGS ${TALVORA_WARNINGS} -Wconversion -Wsign-conversion)

# talvora_warnings(TARGET [STRICT])
function(talvora_warnings target)
    cmake_parse_arguments(arg "STRICT" "" "" ${ARGN})
    if(arg_STRICT)
        target_compile_options(${target} PRIVATE ${TALVORA_STRICT_WARNINGS})
    else()
        target_compile_options(${target} PRIVATE ${TALVORA_WARNINGS})
    endif()
    if(TALVORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# The window's own code never turns bytes into text behind the reader's back: every
# conversion between QString, QByteArray and char* names its encoding.
set(TALVORA_QT_STRING_GUARDS
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
