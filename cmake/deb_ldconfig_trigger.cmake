# Run by CPack once the packages are built (CPACK_POST_BUILD_SCRIPTS).
# CPack gives a package that ships a shared library a postinst and a postrm
# that run ldconfig. On Debian libc-bin runs ldconfig from a trigger, which the
# library's package activates (lintian: lacks-ldconfig-trigger,
# maintscript-calls-ldconfig). Such a package is built again with the trigger
# and without the two scripts, once it is sure they did nothing else.
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
    set(_dir "${_deb}.unpacked")
    file(REMOVE_RECURSE "${_dir}")
    execute_process(COMMAND dpkg-deb --raw-extract "${_deb}" "${_dir}" RESULT_VARIABLE _rc ERROR_VARIABLE _err)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "dpkg-deb could not unpack ${_deb}: ${_err}")
    endif()
    if(EXISTS "${_dir}/DEBIAN/postinst" OR EXISTS "${_dir}/DEBIAN/postrm")
        foreach(_script_action IN ITEMS "postinst;configure" "postrm;remove")
            list(GET _script_action 0 _script)
            list(GET _script_action 1 _action)
            file(READ "${_dir}/DEBIAN/${_script}" _text)
            if(NOT _text MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"${_action}\" \\]; then\n[ \t]*ldconfig\nfi\n*$")
                message(FATAL_ERROR "the ${_script} CPack made for ${_deb} does more than run ldconfig:\n${_text}")
            endif()
            file(REMOVE "${_dir}/DEBIAN/${_script}")
        endforeach()
        file(WRITE "${_dir}/DEBIAN/triggers" "activate-noawait ldconfig\n")
        file(CHMOD "${_dir}/DEBIAN/triggers" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${_dir}" "${_deb}"
            RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_VARIABLE _err)
        if(NOT _rc EQUAL 0)
            message(FATAL_ERROR "dpkg-deb could not build ${_deb} again: ${_err}")
        endif()
    endif()
    file(REMOVE_RECURSE "${_dir}")
endforeach()
