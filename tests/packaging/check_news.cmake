# The first entry of NEWS, the newest, is that of the version and release
# date set in CMakeLists.txt, in the form "vaskel VERSION (YYYY-MM-DD)".
# Needs NEWS, VERSION and DATE.
file(STRINGS ${NEWS} first LIMIT_COUNT 1)
if(NOT first STREQUAL "vaskel ${VERSION} (${DATE})")
    message(FATAL_ERROR "the first entry of NEWS is \"${first}\", not that of vaskel ${VERSION} of ${DATE}")
endif()
