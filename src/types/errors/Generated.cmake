# The analysis diagnostics table is generated at build time from
# tools/diagnostics/diagnostics.tsv; the generator checks the table's figures
# and fails the build when they differ.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_DIAGNOSTICS_GENERATOR ${PROJECT_SOURCE_DIR}/tools/diagnostics/gen_diagnostics.py)
set(QV_DIAGNOSTICS_TABLE ${PROJECT_SOURCE_DIR}/tools/diagnostics/diagnostics.tsv)
set(QV_DIAGNOSTICS_TRANSLATIONS ${PROJECT_SOURCE_DIR}/tools/diagnostics/translations.tsv)
set(QV_DIAGNOSTICS_DESCRIPTIONS ${PROJECT_SOURCE_DIR}/tools/diagnostics/descriptions.tsv)
set(QV_DIAGNOSTICS_HEADER ${PROJECT_BINARY_DIR}/generated/types/errors/DiagnosticsTable.g.h)

add_custom_command(
    OUTPUT ${QV_DIAGNOSTICS_HEADER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/types/errors
    COMMAND Python3::Interpreter ${QV_DIAGNOSTICS_GENERATOR} ${QV_DIAGNOSTICS_TABLE} ${QV_DIAGNOSTICS_HEADER}
            --namespace quorvale::php::controlflow::analysis::errors::generated --prefix Diagnostic
            --translations ${QV_DIAGNOSTICS_TRANSLATIONS} --descriptions ${QV_DIAGNOSTICS_DESCRIPTIONS}
            --expect rows=126 --expect severity:-1=10 --expect severity:0=15 --expect severity:1=42
            --expect severity:2=17 --expect severity:3=42 --expect category:0=97 --expect category:1=10
            --expect category:4=19 --expect names=47 --expect translations=36
            --expect descriptions=126
    DEPENDS ${QV_DIAGNOSTICS_GENERATOR} ${QV_DIAGNOSTICS_TABLE} ${QV_DIAGNOSTICS_TRANSLATIONS} ${QV_DIAGNOSTICS_DESCRIPTIONS}
    COMMENT "Generating the diagnostics table"
    VERBATIM)
target_sources(types PRIVATE ${QV_DIAGNOSTICS_HEADER})
