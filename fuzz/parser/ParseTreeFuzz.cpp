// Arbitrary text parsed into a syntax tree with every semantic action, at a
// level chosen by the first byte, then printed back: neither the parse nor the
// printer may crash, leak or run away, whatever the text.
#include "FuzzInput.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/printer/CodeGeneratorExtensions.h"

#include <cstddef>
#include <cstdint>

using namespace quorvale::php::syntax;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LanguageFeatures level;
    std::u16string source;
    if (!fuzzing::DecodeFuzzInput(data, size, level, source))
        return 0;
    auto unit = CodeSourceUnit::ParseCode(source, u"fuzz.php", nullptr, nullptr, level, LexicalStates::INITIAL, 0);
    if (unit->Ast())
        (void)printer::CodeGeneratorExtensions::GenerateCode(unit->Ast());
    return 0;
}
