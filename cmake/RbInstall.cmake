# What `cmake --install` puts where, and the Debian packages CPack builds from
# it (README.md, "Installing"). Three packages, the way Debian splits a
# library from what uses it:
#   librelacaobens1     the module, under its SONAME        (component library)
#   relacao-bens        the programs, their manual pages and completion, the
#                       settings file, the Oracle driver script, the documents
#                                                           (component programs)
#   librelacaobens-dev  the header, the link name, relacaobens.pc
#                                                           (component development)
# Sources of what is not built from C++: packaging/.

# The packages are Debian's, under /usr; a build configured without a prefix
# installs there too. Before GNUInstallDirs, which derives the library folder
# (lib/<multiarch triplet> under /usr) from the prefix.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "/usr" CACHE PATH "Install prefix" FORCE)
endif()
include(GNUInstallDirs)

set(RB_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(RB_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

# --- The module: its SONAME, and where an installed host finds it.
set_target_properties(relacaobens PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
set(RB_MODULE_SONAME "librelacaobens.so.${PROJECT_VERSION_MAJOR}")
set(RB_MODULE_INSTALLED "${CMAKE_INSTALL_FULL_LIBDIR}/${RB_MODULE_SONAME}")
# Relative to the host's own folder, so that a tree installed elsewhere (a
# DESTDIR, an unpacked package) loads its own module.
file(RELATIVE_PATH _module_from_bindir ${CMAKE_INSTALL_FULL_BINDIR} ${RB_MODULE_INSTALLED})
target_compile_definitions(atrio-host PRIVATE
    RB_MODULE_FROM_BINDIR="${_module_from_bindir}" RB_MODULE_SONAME="${RB_MODULE_SONAME}")

# --- The latest entry of the changelog: its maintainer and date (the install
# test holds its version to the project's).
file(STRINGS ${RB_PACKAGING_DIR}/changelog _changelog ENCODING UTF-8)
foreach(_line IN LISTS _changelog)
    if(_line MATCHES "^ -- (.+ <[^>]+>)  (.+)$")
        set(RB_PACKAGE_MAINTAINER "${CMAKE_MATCH_1}")
        set(_changelog_date "${CMAKE_MATCH_2}")
        break()
    endif()
endforeach()
if(NOT RB_PACKAGE_MAINTAINER)
    message(FATAL_ERROR "packaging/changelog: no trailer line (\" -- NAME <MAIL>  DATE\")")
endif()
# The manual pages carry the release's date, not the build's.
execute_process(COMMAND date -u -d "${_changelog_date}" +%s
    OUTPUT_VARIABLE RB_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _date_result)
if(NOT _date_result EQUAL 0)
    message(FATAL_ERROR "packaging/changelog: unreadable date in the latest entry: ${_changelog_date}")
endif()

# --- Manual pages: scdoc source -> troff, and the gzip that is installed.
find_program(RB_SCDOC scdoc REQUIRED)
set(RB_TOOLS_DIR "lib/relacao-bens")
set(RB_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/relacao-bens")
set(RB_EXAMPLES_DIR_FULL "${CMAKE_INSTALL_PREFIX}/${RB_DOC_DIR}/examples")
set(RB_TOOLS_DIR_FULL "${CMAKE_INSTALL_PREFIX}/${RB_TOOLS_DIR}")
set(RB_PROGRAMS atrio-host relacao-bens atrio-demo-db)
set(_pages)
foreach(_program IN LISTS RB_PROGRAMS)
    set(_scd ${RB_PACKAGING_OUT}/man/${_program}.1.scd)
    configure_file(${RB_PACKAGING_DIR}/man/${_program}.1.scd ${_scd} @ONLY)
    add_custom_command(OUTPUT ${RB_PACKAGING_OUT}/man/${_program}.1 ${RB_PACKAGING_OUT}/man/${_program}.1.gz
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${RB_RELEASE_EPOCH}
            sh ${PROJECT_SOURCE_DIR}/cmake/man_page.sh ${RB_SCDOC} ${_scd} ${RB_PACKAGING_OUT}/man/${_program}.1
        DEPENDS ${_scd} ${PROJECT_SOURCE_DIR}/cmake/man_page.sh
        COMMENT "Manual page ${_program}(1)")
    list(APPEND _pages ${RB_PACKAGING_OUT}/man/${_program}.1.gz)
endforeach()
add_custom_command(OUTPUT ${RB_PACKAGING_OUT}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${RB_PACKAGING_DIR}/changelog ${RB_PACKAGING_OUT}/changelog
    COMMAND gzip -9nf ${RB_PACKAGING_OUT}/changelog
    DEPENDS ${RB_PACKAGING_DIR}/changelog)
add_custom_target(packaging_files ALL DEPENDS ${_pages} ${RB_PACKAGING_OUT}/changelog.gz)

# --- Install rules.
install(TARGETS relacaobens
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(FILES module/relacaobens.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
configure_file(${RB_PACKAGING_DIR}/relacaobens.pc.in ${RB_PACKAGING_OUT}/relacaobens.pc @ONLY)
install(FILES ${RB_PACKAGING_OUT}/relacaobens.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(TARGETS ${RB_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(PROGRAMS tools/build-qoci-plugin DESTINATION ${RB_TOOLS_DIR} COMPONENT programs)
foreach(_program IN LISTS RB_PROGRAMS)
    # Portuguese is the programs' only language: the same page for every locale.
    install(FILES ${RB_PACKAGING_OUT}/man/${_program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/pt_BR/man1 COMPONENT programs)
    install(FILES ${RB_PACKAGING_OUT}/man/${_program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
endforeach()
# One script completes the three programs; bash-completion loads a file by the
# command's name, so the other two are links to it.
set(_completions ${RB_PACKAGING_OUT}/bash-completion)
file(MAKE_DIRECTORY ${_completions})
file(CREATE_LINK relacao-bens ${_completions}/atrio-host SYMBOLIC)
file(CREATE_LINK relacao-bens ${_completions}/atrio-demo-db SYMBOLIC)
install(FILES ${RB_PACKAGING_DIR}/bash-completion/relacao-bens ${_completions}/atrio-host ${_completions}/atrio-demo-db
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT programs)
# The settings file is read from /etc/atrio whatever the prefix. Shipped with
# no password in it: the administrator writes the installation's own.
install(FILES ${RB_PACKAGING_DIR}/relacaobens.conf DESTINATION /etc/atrio
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT programs)
install(FILES ${RB_PACKAGING_DIR}/relacaobens.conf DESTINATION ${RB_DOC_DIR}/examples
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT programs)
install(FILES README.md DESTINATION ${RB_DOC_DIR} COMPONENT programs)
# Every package carries its copyright and changelog (Debian policy 12.5, 12.7).
foreach(_component_package IN ITEMS "library;librelacaobens1" "programs;relacao-bens" "development;librelacaobens-dev")
    list(GET _component_package 0 _component)
    list(GET _component_package 1 _package)
    install(FILES ${RB_PACKAGING_DIR}/copyright ${RB_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${_package} COMPONENT ${_component})
endforeach()

# --- The Debian packages (./package, or `cpack -G DEB` in the build folder).
set(RB_CONFFILES ${RB_PACKAGING_OUT}/conffiles)
file(WRITE ${RB_CONFFILES} "/etc/atrio/relacaobens.conf\n")

# CPack installs through the `preinstall` target, which would otherwise build
# every target of the project (the tests too) first. ./package builds what the
# packages hold; the install test runs on a built tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relacao-bens)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${RB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library programs development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library's package: the ldconfig trigger in place of scripts.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_ldconfig_trigger.cmake)
set(_exact "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME librelacaobens1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# Qt loads its database drivers and the report's fonts are found through
# fontconfig: neither shows in the ELF dependencies.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_RECOMMENDS "libqt6sql6-sqlite, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SUGGESTS "libqt6sql6-odbc, libaio1")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION [=[Relação de Bens: módulo do relatório de bens do ativo imobilizado
O módulo librelacaobens.so.1, que os programas hospedeiros do sistema de
gestão do ativo imobilizado carregam em tempo de execução. Abre o diálogo
Relação de Bens e produz o relatório em páginas A4 (analítico, sintético e
movimentação), com visualização, impressão, PDF, planilha XLSX e CSV, a partir
de um servidor Oracle (drivers QOCI ou QODBC do Qt).

The asset list report module of a fixed-asset management suite, loaded by a
host program at run time: it opens the Relação de Bens dialog and produces
the A4 report (preview, print, PDF, workbook, CSV) from an Oracle server.]=])

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME relacao-bens)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "librelacaobens1 ${_exact}, libqt6sql6-sqlite, fonts-liberation2")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_CONTROL_EXTRA ${RB_CONFFILES})
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION [=[Relação de Bens: programas do relatório de bens do ativo imobilizado
atrio-host abre o diálogo Relação de Bens carregando o módulo como os
programas hospedeiros do sistema, e verifica a conexão e a instalação passo a
passo. relacao-bens gera o relatório sem janela, em PDF, planilha XLSX ou CSV.
atrio-demo-db cria um banco de demonstração. Com páginas de manual em
português, complemento de linha de comando do bash, o arquivo de configuração
/etc/atrio/relacaobens.conf e o script que monta o driver Oracle do Qt.

The programs of the asset list report: a host that opens its dialog and checks
an installation, the report from the command line, and a demo database.]=])

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME librelacaobens-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "librelacaobens1 ${_exact}")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION [=[Relação de Bens: arquivos de desenvolvimento do módulo
O cabeçalho C relacaobens.h com os pontos de entrada do módulo, o nome de
ligação librelacaobens.so e o arquivo relacaobens.pc do pkg-config, para
programas hospedeiros que ligam ou carregam o módulo.

Header, link name and pkg-config file of the asset list report module, for
host programs that link or load it.]=])

include(CPack)
