// Arbitrary text through the lexer, the token adapter and the shift-reduce
// engine at a level chosen by the first byte: the parse must end (accepted or
// at its first syntax error) without a crash or a runaway.
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "text/Utf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace quorvale::php::syntax;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const LanguageFeatures levels[] = {LanguageFeatures::PhpLevel56, LanguageFeatures::PhpLevel74,
                                              LanguageFeatures::PhpLevel80, LanguageFeatures::PhpLevel82,
                                              LanguageFeatures::PhpLevel85};
    LanguageFeatures level = levels[data[0] % std::size(levels)];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!quorvale::text::IsValidUtf8(bytes))
        return 0;
    std::u16string source = u"<?php " + quorvale::text::Utf8ToUtf16(bytes);
    LexerTokenProvider lexer(source, level);
    Parser parser;
    parser.Parse(&lexer, level);
    return 0;
}
