# Writes changelog and copyright from MADE_DIR to DEBIAN_DIR where DEBIAN_DIR has no such file:
# the first version of each, never over one that is there.
#   cmake -DMADE_DIR=<build>/data/debian -DDEBIAN_DIR=<source>/debian -P InitDebianFiles.cmake
foreach(name IN ITEMS changelog copyright)
    if(EXISTS "${DEBIAN_DIR}/${name}")
        message(STATUS "debian/${name} is there already and stays as it is")
    else()
        file(COPY "${MADE_DIR}/${name}" DESTINATION "${DEBIAN_DIR}")
        message(STATUS "debian/${name} written from ${MADE_DIR}/${name}")
    endif()
endforeach()
