/*
 * Parses a doc comment on demand into a chain of tags and a compressed summary. ParseText builds
 * one result holding both; Entries and Summary fetch it through the base's Result and cast its
 * untyped parts back to the types stored there. Those casts hold only as long as ParseText stays
 * the one place that fills them.
 */
#include "phpdoc/DocBlock.h"

#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/DocParser.h"

namespace quorvale::php::doccomments {

namespace {
// What a parse keeps alive beside the published record.
struct TypedResult {
    // Owns the tags that the published entry pointer refers to, so it must live as long as that
    // pointer is used.
    std::unique_ptr<DocTagList> Tags;
    text::compression::CompressedString Summary;
};
} // namespace

DocBlock::DocBlock(syntax::Span span, std::u16string_view text) : PHPDocBlock(span, text) {
    // Nothing to read: final at once, so no text is held.
    if (text.empty())
        EnsureParsed();
}

std::unique_ptr<DocBlock::Parsed> DocBlock::ParseText(std::u16string_view text, int32_t offset) const {
    if (text.empty())
        return nullptr;
    text::SharedString summary;
    auto typed = std::make_shared<TypedResult>();
    typed->Tags = DocParser::Parse(text, offset, DocCommentExtensions::GetNamingContext(this), summary);
    typed->Summary = text::compression::CompressedString::Create(summary.ToU16String(), summary.Length() < 128);
    auto parsed = std::make_unique<Parsed>();
    // A raw pointer into the list owned by `typed`. Moving `typed` into the same record below
    // keeps the tags alive with it.
    parsed->Entries = typed->Tags ? typed->Tags->First() : nullptr;
    parsed->Summary = summary.ToU16String();
    parsed->Typed = std::move(typed);
    return parsed;
}

const CommonTag* DocBlock::Entries() const {
    const Parsed* parsed = Result();
    // Only this class's parse publishes the entries, and it makes tags.
    return parsed ? static_cast<const CommonTag*>(parsed->Entries) : nullptr;
}

const text::compression::CompressedString& DocBlock::Summary() const {
    // Gives the returned reference something lasting to refer to when there is no parse result.
    static const text::compression::CompressedString none;
    const Parsed* parsed = Result();
    return parsed && parsed->Typed ? static_cast<const TypedResult*>(parsed->Typed.get())->Summary : none;
}

bool DocBlock::HasSummary() const {
    return !Summary().IsEmpty();
}

// `summary` is overwritten in either case and is left empty when the result is false.
bool DocBlock::HasSummary(std::u16string& summary) const {
    summary = Summary().ToString();
    return !summary.empty();
}

DocBlock* DocBlockFactory::CreateDocBlock(syntax::Span span, std::u16string_view text) {
    return arena_.New<DocBlock>(span, text);
}

} // namespace quorvale::php::doccomments
