# The operator levels of the PHP grammar, read from the declarations of
# tools/grammar/php.y at build time; the generator checks the number of levels.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_PRECEDENCE_GENERATOR ${PROJECT_SOURCE_DIR}/tools/grammar/gen_precedence.py)
set(QV_PRECEDENCE_HEADER ${PROJECT_BINARY_DIR}/generated/refactoring/codeactions/ExpressionPrecedence.g.h)

add_custom_command(
    OUTPUT ${QV_PRECEDENCE_HEADER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/refactoring/codeactions
    COMMAND Python3::Interpreter ${QV_PRECEDENCE_GENERATOR} ${PROJECT_SOURCE_DIR}/tools/grammar/php.y
            ${PROJECT_SOURCE_DIR}/src/syntax/Tokens.h ${QV_PRECEDENCE_HEADER} --expect levels=32
    DEPENDS ${QV_PRECEDENCE_GENERATOR} ${PROJECT_SOURCE_DIR}/tools/grammar/php.y ${PROJECT_SOURCE_DIR}/src/syntax/Tokens.h
    COMMENT "Generating the operator precedence table"
    VERBATIM)
target_sources(refactoring PRIVATE ${QV_PRECEDENCE_HEADER})
