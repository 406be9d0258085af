// Any template: tokens come in text order inside the text, blocks lie inside
// the text, and the projection is built without a failure.
#include "blade/BladeBlockParser.h"
#include "blade/BladeBlockProjectionHelper.h"
#include "blade/BladeLexer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace quorvale::php::blade;

// Widens each input byte to one UTF-16 character, then runs the text through the Blade lexer, the
// block parser and the projection builder in turn. Token and block spans are checked against the
// text and a bad one aborts; the projection's result is ignored, so only a failure while building
// it counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(data, data + size);
    const auto length = static_cast<int32_t>(text.size());
    int32_t last = 0;
    for (const BladeToken& token : BladeLexer::Tokenize(text)) {
        if (token.Span.Start() < last || token.Span.End() > length || token.Span.Length() <= 0)
            std::abort();
        if (token.Argument.IsValid() && (token.Argument.Start() < token.Span.End() || token.Argument.End() > length))
            std::abort();
        // Moves past the argument too, so the next token may not start inside it.
        last = token.Argument.IsValid() ? token.Argument.End() : token.Span.End();
    }
    BladeBlockParser parser(text);
    for (const BladeBlock& block : parser.ResolveBlocks()) {
        if (block.Span.Start() < 0 || block.Span.End() > length)
            std::abort();
        if (block.ContentSpan.IsValid() && (block.ContentSpan.Start() < 0 || block.ContentSpan.End() > length))
            std::abort();
    }
    BladeBlockProjectionHelper::TransformBladeTemplate(text);
    return 0;
}
