# The LALR(1) tables are generated at build time: bison builds the automaton
# of tools/grammar/php.y and tools/grammar/gen_tables.py checks its figures and
# writes it out as C++ tables.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(QV_BISON bison REQUIRED)

set(QV_GRAMMAR ${PROJECT_SOURCE_DIR}/tools/grammar/php.y)
set(QV_GRAMMAR_CONVERTER ${PROJECT_SOURCE_DIR}/tools/grammar/gen_tables.py)
set(QV_GRAMMAR_WORK ${PROJECT_BINARY_DIR}/generated/parser/bison)
set(QV_GRAMMAR_XML ${QV_GRAMMAR_WORK}/php.xml)
set(QV_PARSER_TABLES ${PROJECT_BINARY_DIR}/generated/parser/ParserTables.g.h)

add_custom_command(
    OUTPUT ${QV_GRAMMAR_XML}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_GRAMMAR_WORK}
    # Conflicts are expected and resolved by precedence; the converter checks
    # their number, so bison's own conflict warnings are silenced.
    COMMAND ${QV_BISON} -Wno-other -Wno-conflicts-sr -Wno-conflicts-rr --xml=${QV_GRAMMAR_XML}
            -o ${QV_GRAMMAR_WORK}/php.tab.c ${QV_GRAMMAR}
    DEPENDS ${QV_GRAMMAR}
    COMMENT "Building the LALR(1) automaton of the PHP grammar"
    VERBATIM)
add_custom_command(
    OUTPUT ${QV_PARSER_TABLES}
    COMMAND Python3::Interpreter ${QV_GRAMMAR_CONVERTER} ${QV_GRAMMAR} ${QV_GRAMMAR_XML}
            ${PROJECT_SOURCE_DIR}/src/syntax/Tokens.h ${QV_PARSER_TABLES}
    DEPENDS ${QV_GRAMMAR_XML} ${QV_GRAMMAR_CONVERTER} ${PROJECT_SOURCE_DIR}/src/syntax/Tokens.h
    COMMENT "Generating the parse tables"
    VERBATIM)
target_sources(parser PRIVATE ${QV_PARSER_TABLES})

if(NOT QV_FUZZ)
    # php-parsecheck parses PHP files and prints one verdict per file.
    add_executable(php-parsecheck ${PROJECT_SOURCE_DIR}/tools/parser/php-parsecheck.cpp)
    target_compile_options(php-parsecheck PRIVATE ${QV_WARNINGS})
    target_link_libraries(php-parsecheck PRIVATE nodes parser)
    set_target_properties(php-parsecheck PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endif()
