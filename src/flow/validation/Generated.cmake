# The PHPDoc checks' diagnostics table is generated at build time from
# tools/diagnostics/phpdoc.tsv; the generator checks the table's figures and
# fails the build when they differ.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_PHPDOC_DIAGNOSTICS_TABLE ${PROJECT_SOURCE_DIR}/tools/diagnostics/phpdoc.tsv)
set(QV_PHPDOC_DIAGNOSTICS_HEADER ${PROJECT_BINARY_DIR}/generated/flow/validation/PhpDocErrorsTable.g.h)

add_custom_command(
    OUTPUT ${QV_PHPDOC_DIAGNOSTICS_HEADER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/flow/validation
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/diagnostics/gen_diagnostics.py
            ${QV_PHPDOC_DIAGNOSTICS_TABLE} ${QV_PHPDOC_DIAGNOSTICS_HEADER}
            --namespace quorvale::php::nodes::validation::generated --prefix PhpDoc --repeated-keys
            --expect rows=12 --expect severity:0=6 --expect severity:1=6 --expect category:2=12
            --expect names=0
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/diagnostics/gen_diagnostics.py ${QV_PHPDOC_DIAGNOSTICS_TABLE}
    COMMENT "Generating the PHPDoc diagnostics table"
    VERBATIM)
target_sources(flow PRIVATE ${QV_PHPDOC_DIAGNOSTICS_HEADER})
