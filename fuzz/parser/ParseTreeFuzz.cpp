// Arbitrary text parsed into a syntax tree with every semantic action, at a
// level chosen by the first byte, then printed back: neither the parse nor the
// printer may crash, leak or run away, whatever the text.
#include "parser/CodeSourceUnit.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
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
    auto unit = CodeSourceUnit::ParseCode(source, u"fuzz.php", nullptr, nullptr, level, LexicalStates::INITIAL, 0);
    if (unit->Ast())
        (void)printer::CodeGeneratorExtensions::GenerateCode(unit->Ast());
    return 0;
}
