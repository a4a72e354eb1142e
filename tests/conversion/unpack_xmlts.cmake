# Unpacks the W3C XML Conformance Test Suite into the build tree, fresh for every run, when the shared
# folder holds it; the test skips (or fails, when CI is set) when it does not.
#   cmake -DARCHIVE=zip -DDESTINATION=folder -P unpack_xmlts.cmake
file(REMOVE_RECURSE "${DESTINATION}")
if(EXISTS "${ARCHIVE}")
    file(MAKE_DIRECTORY "${DESTINATION}")
    file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${DESTINATION}")
endif()
