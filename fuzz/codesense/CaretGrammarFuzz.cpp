// Matches "expression" and "isMemberOf" at token indexes of arbitrary text,
// and asks the token facts there: nothing may crash, throw or run long (the
// run's time limit catches a matcher that stops being linear).
#include "codesense/parser/CodeSenseTokensFacts.h"
#include "codesense/parser/Language.h"
#include "codesense/parser/Parser.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quorvale::php;
using namespace quorvale::php::codesense::parser;

namespace {

constexpr syntax::LanguageFeatures Levels[] = {
    syntax::LanguageFeatures::PhpLevel56, syntax::LanguageFeatures::PhpLevel73, syntax::LanguageFeatures::PhpLevel74,
    syntax::LanguageFeatures::PhpLevel80, syntax::LanguageFeatures::PhpLevel81, syntax::LanguageFeatures::PhpLevel84};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const syntax::LanguageFeatures level = Levels[data[0] % std::size(Levels)];
    const uint32_t seed = static_cast<uint32_t>(data[1]) * 256u + data[2];
    std::u16string text =
        quorvale::text::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
    if (seed & 1)
        text = u"<?php " + text;
    TokensBuffer buffer(std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, text, 0), level);
    const auto count = static_cast<int32_t>(buffer.AllTokens().size());
    CodeSenseContext context;
    context.Tokens = &buffer;
    context.Offset = static_cast<int32_t>(text.size());
    Language language(context.Offset, 10, context);
    // A few indexes spread over the buffer, one just past each end included.
    for (uint32_t i = 0; i < 6; ++i) {
        const int32_t index =
            static_cast<int32_t>((seed * (i * 2 + 1) + i * 7919u) % static_cast<uint32_t>(count + 2)) - 1;
        for (const char* symbol : {"expression", "isMemberOf"}) {
            syntax::ast::NodeArena arena;
            Parser parser(buffer, language.Rules(), context, arena, context.Offset, 10);
            int32_t at = index;
            RuleValue value;
            syntax::Span span;
            if (parser.TryParse(symbol, at, value, span) && (at >= index || IsNull(value)))
                std::abort(); // a match consumes something and has a value
        }
        syntax::ast::NodeArena arena;
        CodeSenseTokensFacts::ArgumentPlace place;
        CodeSenseTokensFacts::FindSignatureStart(buffer, index, arena, place);
        CodeSenseTokensFacts::NamedArgument named;
        const int32_t offset = index < 0 ? 0 : buffer[index].Span.IsValid() ? buffer[index].Span.End() : 0;
        CodeSenseTokensFacts::MaybeNamedArgument(buffer, offset, (seed & 2) != 0, arena, named);
        CodeSenseTokensFacts::IsAfterFirstOpeningTag(buffer, offset);
    }
    return 0;
}
