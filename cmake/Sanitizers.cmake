# GEMINO_SANITIZE=ON builds every target (library, game and tests) with AddressSanitizer and
# UndefinedBehaviorSanitizer. Undefined behaviour is fatal like a memory error, so any report
# fails the test that caused it instead of scrolling past in its log.
option(GEMINO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(GEMINO_SANITIZE)
    set(GEMINO_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                              -fno-omit-frame-pointer)
    add_compile_options(${GEMINO_SANITIZE_FLAGS})
    add_link_options(${GEMINO_SANITIZE_FLAGS})
    message(STATUS "Sanitizers: ${GEMINO_SANITIZE_FLAGS}")
endif()
