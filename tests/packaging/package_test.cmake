# Builds the release packages twice, from two clones at different paths and
# at different times with SOURCE_DATE_EPOCH unset and a maintainer set, the
# second under umask 077, and checks that both give the same bytes, that
# the .deb's folders and files have Debian's modes, that the .deb and
# .tar.gz hold what Debian expects with the hardening in the programs, that
# lintian finds no error or warning in the .deb, and that the source package
# holds exactly the committed files. The clones are of the commit at HEAD:
# changes not committed are not in them. Then builds the packages and the
# Windows .zip from the source package, unpacked inside another git
# repository, checks that they carry the same time as those built from the
# commit, and that the source package configures and passes its tests
# without git, lintian and strace.
# Needs SOURCE_DIR, WORK_DIR, VERSION and DATE.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

# Each command runs through `launcher`, which the second build sets to run
# it under umask 077.
set(launcher)
function(run)
    execute_process(COMMAND ${launcher} ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${output}")
    endif()
endfunction()

# Runs a command and gives its standard output.
function(output_of out)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE status ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}):\n${error}")
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

output_of(head git -C ${SOURCE_DIR} rev-parse HEAD)
string(STRIP "${head}" head)
output_of(epoch git -C ${SOURCE_DIR} log -1 --format=%ct ${head})
string(STRIP "${epoch}" epoch)

find_program(LINTIAN lintian)
if(NOT LINTIAN)
    message(FATAL_ERROR "lintian is missing: apt-get install lintian")
endif()
# As a distribution sets it; the project has no address of its own.
set(maintainer "Vaskel Package Test <package-test@example.org>")

# The package workflow as a distribution runs it, with its maintainer.
function(package_workflow folder)
    run(${CMAKE_COMMAND} -S ${folder} --preset package -DTODO_MAINTAINER=${maintainer})
    execute_process(COMMAND ${launcher} ${CMAKE_COMMAND} -E chdir ${folder}
        ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${CMAKE_COMMAND} --workflow --preset package
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the package workflow failed in ${folder} (${status}):\n${output}")
    endif()
endfunction()

set(first ${WORK_DIR}/first)
set(second ${WORK_DIR}/second/at/another/path)
# A file that no binary package holds.
set(edited tests/data/todo.csv)
foreach(clone IN ITEMS ${first} ${second})
    if(clone STREQUAL "${second}")
        # Folders made under this umask are drwx------ unless the build
        # sets their modes.
        set(launcher sh -c "umask 077 && exec \"$@\"" sh)
    endif()
    run(git clone --quiet --no-checkout ${SOURCE_DIR} ${clone})
    run(git -C ${clone} checkout --quiet --detach ${head})
    if(clone STREQUAL "${first}")
        # A change not committed, an untracked file and the build folder
        # must stay out of the source package.
        file(APPEND ${clone}/${edited} "not committed\n")
        file(WRITE ${clone}/untracked.txt "not tracked\n")
    endif()
    package_workflow(${clone})
    if(clone STREQUAL "${first}")
        file(COPY_FILE ${clone}/build/package/SHA256SUMS ${WORK_DIR}/SHA256SUMS.workflow)
    endif()
    run(${CMAKE_COMMAND} --build ${clone}/build/package --target package_source)
    # The install's list of files in build/release is not rewritten with
    # the package's.
    if(EXISTS ${clone}/build/release)
        message(FATAL_ERROR "the package workflow wrote into build/release")
    endif()
endforeach()
set(launcher)

# The three packages, by their names in the first build, and the sums of
# the two the package workflow makes.
set(built ${first}/build/package)
file(GLOB deb RELATIVE ${built} ${built}/vaskel_${VERSION}_*.deb)
file(GLOB tarball RELATIVE ${built} ${built}/vaskel-${VERSION}-linux-*.tar.gz)
set(source_tarball vaskel-${VERSION}.tar.gz)
# Fails, saying `what` differs, unless each package after `what` is in both
# folders and holds the same bytes in each.
function(expect_same_packages folder other_folder what)
    foreach(package IN LISTS ARGN)
        if(package STREQUAL "" OR NOT EXISTS ${folder}/${package} OR NOT EXISTS ${other_folder}/${package})
            message(FATAL_ERROR "missing package: ${package}")
        endif()
        file(SHA256 ${folder}/${package} sum)
        file(SHA256 ${other_folder}/${package} other_sum)
        if(NOT sum STREQUAL other_sum)
            message(FATAL_ERROR "${what}: ${package}")
        endif()
    endforeach()
endfunction()
expect_same_packages(${built} ${second}/build/package "two builds of ${head} give different packages"
    "${deb}" "${tarball}" ${source_tarball} SHA256SUMS)

# SHA256SUMS over the .tar.gz and the .deb after the package workflow, and
# over the source package too once it is built.
file(SHA256 ${built}/${tarball} tarball_sum)
file(SHA256 ${built}/${deb} deb_sum)
file(SHA256 ${built}/${source_tarball} source_sum)
file(READ ${WORK_DIR}/SHA256SUMS.workflow sums)
if(NOT sums STREQUAL "${tarball_sum}  ${tarball}\n${deb_sum}  ${deb}\n")
    message(FATAL_ERROR "after the package workflow, SHA256SUMS is not that of ${tarball} and ${deb}:\n${sums}")
endif()
file(READ ${built}/SHA256SUMS sums)
if(NOT sums STREQUAL "${tarball_sum}  ${tarball}\n${source_sum}  ${source_tarball}\n${deb_sum}  ${deb}\n")
    message(FATAL_ERROR "SHA256SUMS is not that of ${tarball}, ${source_tarball} and ${deb}:\n${sums}")
endif()

# Lists the files (not the folders) of a tar archive, all of which must lie
# in the folder `top`, by their paths in that folder.
function(tar_files archive top out)
    output_of(listing tar -tzf ${archive})
    string(REPLACE "\n" ";" listing "${listing}")
    list(REMOVE_ITEM listing "")
    # Sorted by name in each folder: as if / came before every other byte.
    string(ASCII 1 lowest)
    string(REPLACE "/" "${lowest}" order "${listing}")
    set(sorted ${order})
    list(SORT sorted)
    if(NOT order STREQUAL sorted)
        string(REPLACE ";" "\n" listing "${listing}")
        message(FATAL_ERROR "the entries of ${archive} are not sorted by name:\n${listing}")
    endif()
    set(files)
    foreach(entry IN LISTS listing)
        string(FIND "${entry}" "${top}/" at)
        if(NOT at EQUAL 0)
            message(FATAL_ERROR "${archive} holds ${entry}, outside ${top}/")
        endif()
        if(NOT entry MATCHES "/$")
            string(LENGTH "${top}/" length)
            string(SUBSTRING "${entry}" ${length} -1 entry)
            list(APPEND files ${entry})
        endif()
    endforeach()
    list(SORT files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# The source package: exactly the tracked files, under vaskel-VERSION/, as
# committed (also the same bytes from both clones, of which only the first
# has the change).
output_of(tracked git -C ${first} -c core.quotePath=false ls-files)
string(REPLACE "\n" ";" tracked "${tracked}")
list(REMOVE_ITEM tracked "")
list(SORT tracked)
tar_files(${built}/${source_tarball} vaskel-${VERSION} source_files)
if(NOT source_files STREQUAL tracked)
    message(FATAL_ERROR "the source package holds: ${source_files}\ntracked: ${tracked}")
endif()
set(unrelated ${WORK_DIR}/unrelated)
set(unpacked_source ${unrelated}/vaskel-${VERSION})
file(MAKE_DIRECTORY ${unrelated})
run(tar -xzf ${built}/${source_tarball} -C ${unrelated})
output_of(committed git -C ${first} show ${head}:${edited})
file(READ ${unpacked_source}/${edited} packed)
if(NOT packed STREQUAL committed)
    message(FATAL_ERROR "the source package holds ${edited} as changed, not as committed")
endif()

set(expected_files
    bin/csvlist bin/lbllist bin/vaskel
    share/doc/vaskel/NEWS.gz share/doc/vaskel/README.md.gz share/doc/vaskel/changelog.gz
    share/doc/vaskel/copyright share/doc/vaskel/examples/disk.lbl share/doc/vaskel/examples/todo.txt
    share/man/man1/csvlist.1.gz share/man/man1/lbllist.1.gz share/man/man1/vaskel.1.gz)
string(REGEX REPLACE "\\.tar\\.gz$" "" tarball_top ${tarball})
tar_files(${built}/${tarball} ${tarball_top} tarball_files)
if(NOT tarball_files STREQUAL expected_files)
    message(FATAL_ERROR "the .tar.gz holds: ${tarball_files}\nexpected: ${expected_files}")
endif()

# Folders 0755, programs 0755 and every other file 0644, all owned by root,
# whatever the umask of the build.
output_of(entries dpkg-deb -c ${built}/${deb})
string(REGEX REPLACE "\n$" "" entries "${entries}")
string(REPLACE "\n" ";" entries "${entries}")
foreach(entry IN LISTS entries)
    if(entry MATCHES "^d" AND NOT entry MATCHES "^drwxr-xr-x root/root ")
        message(FATAL_ERROR "a folder of ${deb} is not rwxr-xr-x root/root: ${entry}")
    elseif(entry MATCHES " \\./usr/bin/[^/]+$" AND NOT entry MATCHES "^-rwxr-xr-x root/root ")
        message(FATAL_ERROR "a program of ${deb} is not rwxr-xr-x root/root: ${entry}")
    elseif(entry MATCHES "^-" AND NOT entry MATCHES " \\./usr/bin/" AND NOT entry MATCHES "^-rw-r--r-- root/root ")
        message(FATAL_ERROR "a file of ${deb} is not rw-r--r-- root/root: ${entry}")
    elseif(NOT entry MATCHES "^[d-]")
        message(FATAL_ERROR "${deb} holds what is neither a file nor a folder: ${entry}")
    endif()
endforeach()

set(unpacked ${WORK_DIR}/deb)
run(dpkg-deb -x ${built}/${deb} ${unpacked})
file(GLOB_RECURSE deb_files RELATIVE ${unpacked}/usr ${unpacked}/*)
list(SORT deb_files)
if(NOT deb_files STREQUAL expected_files)
    message(FATAL_ERROR "the .deb holds: ${deb_files}\nexpected: ${expected_files}")
endif()
foreach(file IN LISTS expected_files)
    file(TIMESTAMP ${unpacked}/usr/${file} mtime "%s" UTC)
    if(NOT mtime STREQUAL epoch)
        message(FATAL_ERROR "${file} in the .deb has the time ${mtime}, not the commit's ${epoch}")
    endif()
endforeach()

# The license in Debian's machine-readable copyright format: the license
# text indented by one space, an empty line written as " .".
set(doc ${unpacked}/usr/share/doc/vaskel)
file(READ ${first}/LICENSE license)
string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n\n(.*)$" found "${license}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n+$" "" license_text "${CMAKE_MATCH_2}")
file(READ ${doc}/copyright copyright)
string(CONCAT format "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: vaskel\n\nFiles: \\*\nCopyright: ([^\n]+)\nLicense: Expat\n(.*)\n$")
if(found STREQUAL "" OR NOT copyright MATCHES "${format}" OR NOT CMAKE_MATCH_1 STREQUAL holder)
    message(FATAL_ERROR "the copyright file is not in the machine-readable format with the license's "
                        "holder ${holder}:\n${copyright}")
endif()
string(REPLACE "\n .\n" "\n\n" text "\n${CMAKE_MATCH_2}")
string(REPLACE "\n " "\n" text "${text}")
if(NOT text STREQUAL "\n${license_text}")
    message(FATAL_ERROR "the copyright file's Expat text is not that of LICENSE:\n${copyright}")
endif()

# Compressed as gzip -9n does: maximum compression, no name and no time.
function(expect_gzip_9n file)
    file(READ ${file} header LIMIT 9 HEX)
    if(NOT header STREQUAL "1f8b08000000000002")
        message(FATAL_ERROR "${file} is not compressed with gzip -9n: header ${header}")
    endif()
endfunction()
# NEWS and the README (over 4 KiB) compressed as debhelper does, and a
# change log in Debian's format of this version, its date and maintainer.
foreach(name IN ITEMS NEWS README.md)
    expect_gzip_9n(${doc}/${name}.gz)
    output_of(text gzip -dc ${doc}/${name}.gz)
    file(READ ${first}/${name} source_text)
    if(NOT text STREQUAL source_text)
        message(FATAL_ERROR "${name}.gz is not ${name}")
    endif()
endforeach()
expect_gzip_9n(${doc}/changelog.gz)
output_of(changelog gzip -dc ${doc}/changelog.gz)
string(REGEX REPLACE "^(....)-(..)-(..)$" "\\3" day "${DATE}")
if(NOT changelog MATCHES "^vaskel \\(${VERSION}\\) unstable; urgency=medium\n\n  \\* [^\n]+\n\n -- "
        OR NOT changelog MATCHES "\n -- ([^\n]+)  [A-Z][a-z][a-z], ${day} [A-Z][a-z][a-z] [0-9]+ 00:00:00 \\+0000\n$"
        OR NOT CMAKE_MATCH_1 STREQUAL maintainer)
    message(FATAL_ERROR "changelog.gz is not one Debian entry of ${VERSION} of ${DATE} by ${maintainer}:\n${changelog}")
endif()
foreach(page IN ITEMS vaskel csvlist lbllist)
    expect_gzip_9n(${unpacked}/usr/share/man/man1/${page}.1.gz)
    output_of(text gzip -dc ${unpacked}/usr/share/man/man1/${page}.1.gz)
    string(TOUPPER ${page} title)
    if(NOT text MATCHES "^\\.TH ${title} 1 \"${DATE}\" \"vaskel ${VERSION}\"")
        message(FATAL_ERROR "${page}.1.gz is not the page of version ${VERSION}")
    endif()
endforeach()

output_of(fields dpkg-deb -f ${built}/${deb} Package Version Maintainer Description Depends)
if(NOT fields MATCHES "Package: vaskel\n" OR NOT fields MATCHES "Version: ${VERSION}\n"
        OR NOT fields MATCHES "Maintainer: ${maintainer}\n" OR NOT fields MATCHES "\nDescription: [a-z]")
    message(FATAL_ERROR "unexpected .deb fields (the synopsis in lower case):\n${fields}")
endif()

# lintian at its most telling: nothing but notes may remain. Its notice
# that it runs with root privileges goes to standard error.
execute_process(COMMAND ${LINTIAN} --pedantic -I --display-experimental --fail-on error,warning
                        ${built}/${deb}
    RESULT_VARIABLE status OUTPUT_VARIABLE tags ERROR_VARIABLE lintian_error)
string(REGEX MATCHALL "(^|\n)[EWX]: [^\n]*" bad_tags "${tags}")
if(NOT status EQUAL 0 OR bad_tags)
    message(FATAL_ERROR "lintian (${status}) on ${deb}:\n${tags}${lintian_error}")
endif()
string(REGEX MATCH "Depends: [^\n]*" depends "${fields}")

# Each program: hardened as dpkg-buildflags asks, and every shared library
# it needs brought in by a versioned Depends on the package that holds it.
foreach(program IN ITEMS vaskel csvlist lbllist)
    set(path ${unpacked}/usr/bin/${program})
    output_of(header readelf -h ${path})
    output_of(dynamic readelf -d ${path})
    output_of(segments readelf -l ${path})
    if(NOT header MATCHES "Type: +DYN")
        message(FATAL_ERROR "${program} is not a position-independent executable")
    endif()
    if(NOT dynamic MATCHES "\\(FLAGS\\)[^\n]*BIND_NOW" OR NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*NOW")
        message(FATAL_ERROR "${program} is not linked with -z now:\n${dynamic}")
    endif()
    if(NOT segments MATCHES "GNU_RELRO")
        message(FATAL_ERROR "${program} is not linked with -z relro")
    endif()
    # Stripped as dh_strip does: no .comment or .note, the named notes kept.
    output_of(packaged_sections readelf -S -W ${path})
    output_of(built_sections readelf -S -W ${built}/${program}/${program})
    string(REGEX MATCHALL "\\] \\.(comment|note[^ ]*) " packaged_sections "${packaged_sections}")
    string(REGEX MATCHALL "\\] \\.note\\.[^ ]+ " built_notes "${built_sections}")
    if(NOT packaged_sections STREQUAL built_notes OR NOT built_notes MATCHES "\\.note\\.gnu\\.build-id"
            OR NOT built_notes MATCHES "\\.note\\.ABI-tag")
        message(FATAL_ERROR "${program} in the .deb has the sections ${packaged_sections}; "
                            "built, it has the notes ${built_notes}")
    endif()
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" needed "${dynamic}")
    set(libraries)
    foreach(entry IN LISTS needed)
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
        list(APPEND libraries ${library})
        if(NOT DEFINED owners_of_${library})
            output_of(owners dpkg-query -S "*/${library}")
            string(REGEX MATCHALL "(^|\n)[^:,\n]+" owners_of_${library} "${owners}")
        endif()
        set(owners ${owners_of_${library}})
        set(found FALSE)
        foreach(owner IN LISTS owners)
            string(STRIP "${owner}" owner)
            string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" owner "${owner}")
            if(depends MATCHES "[ ,]${owner} \\(>= [^)]+\\)")
                set(found TRUE)
            endif()
        endforeach()
        if(NOT found)
            message(FATAL_ERROR "${program} needs ${library} (from ${owners}), but the .deb says ${depends}")
        endif()
    endforeach()
    # Neither the C++ runtime library nor libgcc_s.
    if(NOT libraries STREQUAL "libc.so.6")
        message(FATAL_ERROR "${program} needs ${libraries}, not the C library alone")
    endif()
endforeach()
# So the package depends on the C library's package alone.
if(NOT depends MATCHES "^Depends: libc6 \\(>= [^)]+\\)$")
    message(FATAL_ERROR "the .deb depends on more than the C library: ${depends}")
endif()

# The flags dpkg-buildflags gives with hardening=+all, with those newer
# Debian releases add, on every compile command; and warnings are no errors.
set(flags -D_FORTIFY_SOURCE=2 -O2 -fstack-protector-strong -fstack-clash-protection
    "-fPI[CE]" "-ffile-prefix-map=[^ ]*=\\.")
output_of(machine uname -m)
if(machine MATCHES "^(x86_64|i[3-6]86)")
    list(APPEND flags -fcf-protection)
endif()
file(READ ${built}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
if(count EQUAL 0)
    message(FATAL_ERROR "compile_commands.json lists no command")
endif()
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON command GET "${commands}" ${index} command)
    foreach(flag IN LISTS flags)
        if(NOT " ${command} " MATCHES " ${flag} ")
            message(FATAL_ERROR "no ${flag} in the release compile command\n${command}")
        endif()
    endforeach()
    if(command MATCHES "-Werror( |$)")
        message(FATAL_ERROR "-Werror in the release compile command\n${command}")
    endif()
endforeach()

# From the source package, unpacked inside another repository whose commit
# has another time: the same packages as from the commit, and a .zip dated
# at the same time. Its package test is reported as skipped, and NEWS is
# checked without git.
run(git -C ${unrelated} init --quiet)
run(${CMAKE_COMMAND} -E env GIT_COMMITTER_DATE=@1600000000 GIT_AUTHOR_DATE=@1600000000
    git -C ${unrelated} -c user.name=Other -c user.email=other@example.org
    commit --quiet --allow-empty -m "another project")
package_workflow(${unpacked_source})
expect_same_packages(${built} ${unpacked_source}/build/package
    "built from the source package, a package differs from that built from ${head}" "${deb}" "${tarball}")
file(READ ${WORK_DIR}/SHA256SUMS.workflow sums)
file(READ ${unpacked_source}/build/package/SHA256SUMS unpacked_sums)
if(NOT unpacked_sums STREQUAL sums)
    message(FATAL_ERROR "built from the source package, SHA256SUMS is not that of the commit:\n${unpacked_sums}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${unpacked_source}/build/package --target package_source
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(status EQUAL 0 OR NOT output MATCHES "The source package is the commit at HEAD of a git checkout of this project")
    message(FATAL_ERROR "package_source out of a checkout did not say why it fails (${status}):\n${output}")
endif()

find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT MINGW_CXX)
    message(FATAL_ERROR "the MinGW-w64 compiler is missing: apt-get install g++-mingw-w64-x86-64-posix")
endif()
set(windows ${unpacked_source}/build/windows-zip)
run(${CMAKE_COMMAND} -S ${unpacked_source} -B ${windows} -G Ninja
    --toolchain ${unpacked_source}/cmake/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF)
run(${CMAKE_COMMAND} --build ${windows} --target vaskel csvlist lbllist)
run(${CMAKE_COMMAND} -E chdir ${windows} cpack)
file(GLOB zip ${windows}/vaskel-${VERSION}-*.zip)
set(zip_files ${windows}/zip)
file(MAKE_DIRECTORY ${zip_files})
run(${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E chdir ${zip_files} ${CMAKE_COMMAND} -E tar xf ${zip})
file(GLOB_RECURSE zip_entries ${zip_files}/*)
if(zip_entries STREQUAL "")
    message(FATAL_ERROR "no .zip, or an empty one, built from the source package: ${zip}")
endif()
foreach(entry IN LISTS zip_entries)
    # A .zip holds times to two seconds.
    file(TIMESTAMP ${entry} mtime "%s" UTC)
    math(EXPR off "${mtime} - ${epoch}")
    if(off LESS -1 OR off GREATER 1)
        message(FATAL_ERROR "${entry} in the .zip built from the source package has the time ${mtime}, "
                            "not the commit's ${epoch}")
    endif()
endforeach()

# Sets `out` to a PATH on which none of the tools named after it is found:
# each folder of PATH that holds one of them is replaced by a folder of
# links to all else it holds.
function(path_without out)
    string(JOIN "_" set_name ${ARGN})
    set(path)
    string(REPLACE ":" ";" folders "$ENV{PATH}")
    foreach(folder IN LISTS folders)
        set(holds_one FALSE)
        foreach(tool IN LISTS ARGN)
            if(EXISTS ${folder}/${tool})
                set(holds_one TRUE)
            endif()
        endforeach()
        if(NOT holds_one)
            list(APPEND path ${folder})
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "${folder}" name)
        set(links ${WORK_DIR}/path/${set_name}/${name})
        file(MAKE_DIRECTORY ${links})
        # In the shell, since a name such as [ does not go into a CMake list.
        string(JOIN " " names ${ARGN})
        run(sh -c "ln -s \"$1\"/* \"$2\" && cd \"$2\" && rm -f ${names}" sh ${folder} ${links})
        list(APPEND path ${links})
    endforeach()
    foreach(tool IN LISTS ARGN)
        unset(hidden_tool)
        find_program(hidden_tool ${tool} PATHS ${path} NO_DEFAULT_PATH NO_CACHE)
        if(hidden_tool)
            message(FATAL_ERROR "${tool} is still found: ${hidden_tool}")
        endif()
    endforeach()
    string(JOIN ":" path ${path})
    set(${out} ${path} PARENT_SCOPE)
endfunction()

# As on a bare Debian machine for the quick start: the example preset
# configures without the tools of the tests.
path_without(bare_path git lintian strace groff dpkg-deb dpkg-shlibdeps)
run(${CMAKE_COMMAND} -E chdir ${unpacked_source} ${CMAKE_COMMAND} -E env PATH=${bare_path}
    ${CMAKE_COMMAND} --preset example)
file(REMOVE_RECURSE ${unpacked_source}/build/default)

# As on a distribution's build machine, which has neither git nor lintian
# nor strace.
path_without(hidden_path git lintian strace)

# Configured there, the tests that need no build pass, but the package test
# and the fault-injection tests, which are reported as skipped.
set(tests ${unpacked_source}/build/tests)
run(${CMAKE_COMMAND} -E env PATH=${hidden_path} ${CMAKE_COMMAND} -S ${unpacked_source} -B ${tests} -G Ninja)
execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${hidden_path}
                        ctest --test-dir ${tests} -R "^(news|package|fault_injection|system_call_faults|man_page_.*)$"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(reported)
foreach(test IN ITEMS news man_page_vaskel man_page_csvlist man_page_lbllist package fault_injection
                     system_call_faults)
    if(output MATCHES "Test +#[0-9]+: ${test} [^\n]*(Passed|Skipped)")
        list(APPEND reported "${test} ${CMAKE_MATCH_1}")
    endif()
endforeach()
set(expected_reports "news Passed" "man_page_vaskel Passed" "man_page_csvlist Passed" "man_page_lbllist Passed"
    "package Skipped" "fault_injection Skipped" "system_call_faults Skipped")
if(NOT status EQUAL 0 OR NOT reported STREQUAL expected_reports)
    message(FATAL_ERROR "built from the source package without git, lintian and strace, the tests report "
                        "${reported}, not ${expected_reports} (${status}):\n${output}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
