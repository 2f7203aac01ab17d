# A test: the checked-in debian/<NAME> is the one made from <FROM> at configure time.
#   cmake -DMADE=<made file> -DCHECKED_IN=<debian/NAME> -DFROM=<source file> -P CheckDebianFile.cmake
file(READ "${MADE}" made)
file(READ "${CHECKED_IN}" checked_in)
if(NOT made STREQUAL checked_in)
    message(FATAL_ERROR "${CHECKED_IN} is out of date with ${FROM}: "
                        "cmake --build <build dir> --target update-debian-files, then commit it")
endif()
