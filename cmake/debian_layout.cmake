# The installed documents in Debian's layout, and the programs stripped as
# Debian strips them, for `cmake --install`, the .tar.gz and the .deb alike:
# in share/doc/vaskel/ the README and NEWS compressed.  The packages alone
# also get a one-entry change log in Debian's format (the version has no
# Debian revision, so the package is a native one, whose changelog.gz Debian
# tools read as such) and the license as a machine-readable copyright file,
# the install component `debian`, which a plain install leaves out: a
# distribution's own package brings its own. Everything is compressed with
# gzip -9n: no name or time in the header, so the packages stay
# reproducible. Needs GZIP, TODO_DATE and TODO_MAINTAINER.

set(doc_stage ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${doc_stage})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)

function(todo_gzip source target)
    execute_process(COMMAND ${GZIP} -9n -c ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
todo_gzip(${PROJECT_SOURCE_DIR}/NEWS ${doc_stage}/NEWS.gz)
# dh_compress compresses every document over 4 KiB; the README is one.
todo_gzip(${PROJECT_SOURCE_DIR}/README.md ${doc_stage}/README.md.gz)

# The release date as Debian's change log writes it (RFC 5322, in UTC),
# with the day of the week counted from the days since 1970-01-01.
if(NOT TODO_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "TODO_DATE is not a date YYYY-MM-DD: ${TODO_DATE}")
endif()
set(day ${CMAKE_MATCH_3})
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
else()
    math(EXPR month "${month} - 3")
endif()
# Days since 1 March of the year 0 (years from March on), then since 1970.
math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
math(EXPR weekday "(${days} + 4) % 7")
set(weekdays Sun Mon Tue Wed Thu Fri Sat)
list(GET weekdays ${weekday} weekday)
string(SUBSTRING ${TODO_DATE} 5 2 month)
math(EXPR month "${month} - 1")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month} month)
string(SUBSTRING ${TODO_DATE} 0 4 year)
file(WRITE ${doc_stage}/changelog
"${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION} of ${TODO_DATE}; NEWS.gz tells what it brings.

 -- ${TODO_MAINTAINER}  ${weekday}, ${day} ${month} ${year} 00:00:00 +0000
")
todo_gzip(${doc_stage}/changelog ${doc_stage}/changelog.gz)

# The license in Debian's machine-readable copyright format: its copyright
# line, and its text indented by one space, with " ." for an empty line.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE is not the MIT license with one copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REPLACE "\n" "\n " text " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" text "${text}")
file(WRITE ${doc_stage}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
${text}
")

install(FILES ${doc_stage}/README.md.gz ${doc_stage}/NEWS.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${doc_stage}/changelog.gz ${doc_stage}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
    COMPONENT debian EXCLUDE_FROM_ALL)

# A stripped install (`--strip`, and the packages) also drops the compiler's
# .comment and the .note section, as dh_strip does; the named notes stay:
# .note.gnu.build-id, .note.ABI-tag and .note.gnu.property (the CET marking).
function(todo_strip_sections)
    foreach(program IN LISTS ARGN)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")
    endforeach()
endfunction()
