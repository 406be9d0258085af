/*
 * Keeps a doc comment's raw text until its content is first asked for, then splits it once into a
 * summary and a linked list of "@" entries. The readers go through EnsureParsed, which runs the
 * virtual ParseText under a once flag; by default that hands over to the static ParseNoLock. Two
 * atomic pointers are the shared state, one to the text and one to the parsed record, and the
 * record is published before the text pointer is cleared.
 */
#include "syntax/PHPDocBlock.h"

#include "syntax/TreeVisitor.h"
#include "text/ObjectPools.h"
#include "text/TextUtils.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <algorithm>

namespace quorvale::php::syntax {

namespace {
bool IsWhiteSpace(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::u16string_view TrimEnd(std::u16string_view text) noexcept {
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}
} // namespace

// The text is copied, so the caller's buffer need not outlive the constructor. No terminator is
// stored; textLength_ is what bounds the later read.
PHPDocBlock::PHPDocBlock(syntax::Span span, std::u16string_view text)
    : LangElementEntireSpan(span), extent_(span),
      text_(std::make_unique_for_overwrite<char16_t[]>(text.size()).release()),
      textLength_(static_cast<uint32_t>(text.size())) {
    std::copy(text.begin(), text.end(), text_.load(std::memory_order_relaxed));
}

PHPDocBlock::~PHPDocBlock() {
    // Non-null here only if the block was never parsed, since a finished parse leaves null.
    std::unique_ptr<char16_t[]>(text_.load(std::memory_order_acquire)).reset();
    std::unique_ptr<const Parsed>(parsed_.load(std::memory_order_acquire)).reset();
}

void PHPDocBlock::EnsureParsed() const {
    // Skips the once flag when a record exists. An empty comment never gets one, so its calls
    // reach call_once, which does nothing after the first run.
    if (Load())
        return;
    // One thread parses; the others wait for it instead of parsing the same
    // text again, so the text can be released the moment the result is out.
    std::call_once(once_, [this] {
        // The local pointer frees the buffer on leaving the lambda, which is after text_ has been
        // set to null below.
        std::unique_ptr<char16_t[]> text(text_.load(std::memory_order_acquire));
        if (!text)
            return;
        std::unique_ptr<Parsed> parsed = ParseText(std::u16string_view(text.get(), textLength_), Span().Start());
        if (parsed) {
            // Entries and summary are published together, with one exchange.
            const Parsed* previous = parsed_.exchange(parsed.release(), std::memory_order_acq_rel);
            std::unique_ptr<const Parsed>(previous).reset();
        }
        text_.store(nullptr, std::memory_order_release);
    });
}

const php::ast::docblock::IDocEntry* PHPDocBlock::Entries() const {
    EnsureParsed();
    const Parsed* parsed = Load();
    return parsed ? parsed->Entries : nullptr;
}

std::optional<std::u16string> PHPDocBlock::Summary() const {
    EnsureParsed();
    const Parsed* parsed = Load();
    return parsed ? parsed->Summary : std::nullopt;
}

std::u16string PHPDocBlock::ToString() const {
    return Summary().value_or(std::u16string());
}

// A comment with only "@" lines has a summary that is set but empty, so both the optional and its
// text are tested.
bool PHPDocBlock::HasSummary(std::u16string& summary) const {
    std::optional<std::u16string> value = Summary();
    summary = value.value_or(std::u16string());
    return value && !value->empty();
}

std::unique_ptr<PHPDocBlock::Parsed> PHPDocBlock::ParseNoLock(std::u16string_view text, int32_t offset) {
    if (text.empty())
        return nullptr;
    auto parsed = std::make_unique<Parsed>();
    std::u16string* summary = nullptr;
    auto lease = doccomments::ObjectPoolsExtensions::Scoped(text::ObjectPools::StringBuilderPool(), summary);
    CommonDocEntry* last = nullptr;
    const std::size_t length = text.size();
    std::size_t lineStart = 0;
    bool stopped = false;
    while (lineStart < length && !stopped) {
        // The line's break, if any.
        std::size_t lineEnd = lineStart;
        int32_t breakLength = 0;
        while (lineEnd < length) {
            breakLength = TextUtils::LengthOfLineBreak(text.substr(lineEnd));
            if (breakLength > 0)
                break;
            ++lineEnd;
        }
        // On the last line breakLength is 0 and lineEnd equals length, so the outer loop ends.
        std::size_t next = lineEnd + static_cast<std::size_t>(breakLength);

        std::size_t contentStart = lineStart;
        // Drops the margin of white space and stars. A slash is dropped only at index 0, as part
        // of the opening mark, so a later line that starts with "/" keeps it.
        while (contentStart < lineEnd && (IsWhiteSpace(text[contentStart]) || text[contentStart] == u'*' ||
                                          (contentStart == 0 && text[contentStart] == u'/')))
            ++contentStart;
        std::u16string_view content = text.substr(contentStart, lineEnd - contentStart);

        if (lineEnd + 2 >= length) {
            if (content.size() >= 2 && content.substr(content.size() - 2) == u"*/") {
                content.remove_suffix(2);
            } else if (lineEnd + 1 >= length && !content.empty() && content.back() == u'/') {
                if (content.size() == 1) {
                    stopped = true;
                    break;
                }
                content.remove_suffix(1);
            }
        }
        content = TrimEnd(content);
        // With offset 100 and content at index 12, "@param x" gets a span that starts at 112 and
        // has length 8.
        const auto contentPosition = offset + static_cast<int32_t>(contentStart);

        if (!content.empty() && content[0] == u'@') {
            auto entry = std::make_unique<CommonDocEntry>(
                std::u16string(content), syntax::Span(contentPosition, static_cast<int32_t>(content.size())));
            // Entries link to each other by raw pointer. They stay valid when Owned grows, because
            // the vector moves only the owning pointers, and they live as long as the record.
            CommonDocEntry* raw = entry.get();
            if (last)
                last->SetNext(raw);
            else
                parsed->Entries = raw;
            last = raw;
            parsed->Owned.push_back(std::move(entry));
        } else if (last) {
            // Lines after an "@" line, blank ones included, go to that entry and never back to the
            // summary.
            last->Append(content, contentPosition + static_cast<int32_t>(content.size()));
        } else if (!content.empty() || !summary->empty()) {
            // Blank lines before the first summary text are skipped; later ones are kept as a line
            // break.
            if (!summary->empty())
                summary->append(u"\r\n");
            summary->append(content);
        }
        lineStart = next;
    }
    // Copied, because the builder is only on loan from the pool.
    parsed->Summary = *summary;
    return parsed;
}

std::unique_ptr<PHPDocBlock::Parsed> PHPDocBlock::ParseText(std::u16string_view text, int32_t offset) const {
    return ParseNoLock(text, offset);
}

void PHPDocBlock::VisitMe(TreeVisitor& visitor) {
    visitor.VisitPHPDocBlock(*this);
}

PHPDocBlock* DefaultDocBlockFactory::CreateDocBlock(syntax::Span span, std::u16string_view text) {
    return arena_.New<PHPDocBlock>(span, text);
}

} // namespace quorvale::php::syntax
