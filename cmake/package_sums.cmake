# Run by cpack after it made the .tar.gz, the .deb or the source package,
# once repacked (CPACK_POST_BUILD_SCRIPTS): writes SHA256SUMS into the
# folder of the packages, as sha256sum writes it and `sha256sum -c
# SHA256SUMS` reads it, over those of this version's .tar.gz, .deb and
# source .tar.gz that are there, in the order of their names. Each package
# writes it again, so after the package workflow it holds the first two,
# and after package_source all three.
if(NOT IS_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}")
    message(FATAL_ERROR "cpack names no package folder: '${CPACK_PACKAGE_DIRECTORY}'")
endif()
# The package just made is still in cpack's staging folder; those made
# before it already lie in the package folder.
set(folder ${CPACK_PACKAGE_DIRECTORY})
file(GLOB packages RELATIVE ${folder}
    ${folder}/${CPACK_TODO_BINARY_TARBALL} ${folder}/${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_*.deb
    ${folder}/${CPACK_TODO_SOURCE_TARBALL})
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name ${package} NAME)
    set(path_of_${name} ${package})
    list(APPEND packages ${name})
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)
set(sums "")
foreach(name IN LISTS packages)
    if(NOT DEFINED path_of_${name})
        set(path_of_${name} ${folder}/${name})
    endif()
    file(SHA256 ${path_of_${name}} sum)
    string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${folder}/SHA256SUMS "${sums}")
