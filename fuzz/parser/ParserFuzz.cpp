// Arbitrary text through the lexer, the token adapter and the shift-reduce
// engine at a level chosen by the first byte: the parse must end (accepted or
// at its first syntax error) without a crash or a runaway.
#include "FuzzInput.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"

#include <cstddef>
#include <cstdint>

using namespace quorvale::php::syntax;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LanguageFeatures level;
    std::u16string source;
    if (!fuzzing::DecodeFuzzInput(data, size, level, source))
        return 0;
    LexerTokenProvider lexer(source, level);
    Parser parser;
    parser.Parse(&lexer, level);
    return 0;
}
