# Run by cpack after it made the .tar.gz or the .deb, once repacked
# (CPACK_POST_BUILD_SCRIPTS): writes SHA256SUMS into the folder of the
# packages, as sha256sum writes it and `sha256sum -c SHA256SUMS` reads it,
# over this version's .tar.gz and .deb, in the order of their names. Each
# of the two writes it again, so after the package workflow it holds both.
if(CPACK_INSTALLED_DIRECTORIES)
    return() # the source package, which is not one of them
endif()
if(NOT IS_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}")
    message(FATAL_ERROR "cpack names no package folder: '${CPACK_PACKAGE_DIRECTORY}'")
endif()
# The package just made is still in cpack's staging folder; the one made
# before it already lies in the package folder.
set(folder ${CPACK_PACKAGE_DIRECTORY})
file(GLOB packages RELATIVE ${folder}
    ${folder}/${CPACK_TODO_BINARY_TARBALL} ${folder}/${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_*.deb)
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
