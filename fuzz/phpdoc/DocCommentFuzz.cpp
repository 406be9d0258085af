// Any text parses as a doc comment without crashing or throwing, every tag's
// span lies inside the comment, and the doc-text parser's tokens cover the
// text in order without overlapping.
#include "phpdoc/CommonTag.h"
#include "phpdoc/DocBlockTextParser.h"
#include "phpdoc/DocParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvale::php::doccomments;
    std::u16string text;
    text.reserve(size / 2 + 5);
    text += u"/**";
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    if (size % 2)
        text.push_back(static_cast<char16_t>(data[size - 1]));
    if (size > 0 && (data[0] & 1))
        text += u"*/";

    quorvale::text::SharedString summary;
    auto tags = DocParser::Parse(text, 7, nullptr, summary);
    const int32_t end = 7 + static_cast<int32_t>(text.size());
    for (auto* tag = tags ? tags->First() : nullptr; tag; tag = tag->NextTag()) {
        if (tag->Span().Start() < 7 || tag->Span().End() > end)
            std::abort();
        (void)tag->ToString();
    }

    int32_t position = 0;
    for (const auto& token : DocBlockTextParser::Parse(summary.View())) {
        if (token.Span.Start() < position && token.Span.Length() > 0)
            std::abort();
        position = std::max(position, token.Span.End());
    }
    if (position > summary.Length())
        std::abort();
    return 0;
}
