# The lexer's automaton tables are generated from tools/lexer/php.rules at
# build time; php-lexdump prints the tokens of PHP files.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(QV_LEXER_RULES ${PROJECT_SOURCE_DIR}/tools/lexer/php.rules)
set(QV_LEXER_GENERATOR ${PROJECT_SOURCE_DIR}/tools/lexer/gen_lexer.py)
set(QV_LEXER_TABLES ${PROJECT_BINARY_DIR}/generated/syntax/lexer/LexerTables.g.h)

add_custom_command(
    OUTPUT ${QV_LEXER_TABLES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/syntax/lexer
    COMMAND Python3::Interpreter ${QV_LEXER_GENERATOR} ${QV_LEXER_RULES} ${QV_LEXER_TABLES}
    DEPENDS ${QV_LEXER_RULES} ${QV_LEXER_GENERATOR}
    COMMENT "Generating the lexer tables"
    VERBATIM)
target_sources(syntax PRIVATE ${QV_LEXER_TABLES})

if(NOT QV_FUZZ)
    add_executable(php-lexdump ${PROJECT_SOURCE_DIR}/tools/lexer/php-lexdump.cpp)
    target_compile_options(php-lexdump PRIVATE ${QV_WARNINGS})
    target_link_libraries(php-lexdump PRIVATE syntax)
    set_target_properties(php-lexdump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()
