/*
 * Builds snippet text in a string borrowed from a shared pool, which goes back on Dispose or on
 * destruction. Literal text passes through Escape before it is appended, while placeholders, the
 * final stop and the line prefix are written raw. A null text_ marks a disposed builder. The
 * placeholder counter and the final stop's position describe the current text, so Reset restores
 * them together with it.
 */
#include "syntax/snippets/SnippetBuilder.h"

#include "text/Exceptions.h"
#include "text/StringUtils.h"

namespace quorvale::text::snippets {

namespace {
std::u16string Number(int32_t n) {
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
} // namespace

SnippetBuilder::SnippetBuilder(std::u16string linePrefix)
    : text_(php::syntax::StringUtils::StringBuilderPool().Allocate()), linePrefix_(std::move(linePrefix)) {
    text_->clear();
    text_->append(linePrefix_);
}

SnippetBuilder::~SnippetBuilder() {
    if (text_) {
        text_->clear();
        php::syntax::StringUtils::StringBuilderPool().Free(std::move(text_));
    }
}

void SnippetBuilder::CheckNotDisposed() const {
    if (!text_)
        throw InvalidOperationException("Cannot access a disposed object. Object name: 'SnippetBuilder'.");
}

std::u16string SnippetBuilder::Escape(std::u16string_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (char16_t c : text) {
        // An opening brace stays as it is: "a{$b}" becomes "a{\$b\}".
        if (c == u'\\' || c == u'$' || c == u'}')
            result.push_back(u'\\');
        result.push_back(c);
    }
    return result;
}

void SnippetBuilder::Add(std::u16string_view text) {
    CheckNotDisposed();
    if (text.empty())
        return;
    std::u16string escaped = Escape(text);
    // The prefix goes in after escaping, so its own characters are not escaped. With the prefix
    // "--", a line feed between "a" and "b" is followed by "--b"; a trailing line feed also gets
    // the prefix, ready for the next Add.
    if (!linePrefix_.empty() && escaped.find(u'\n') != std::u16string::npos) {
        std::u16string withPrefix;
        for (char16_t c : escaped) {
            withPrefix.push_back(c);
            if (c == u'\n')
                withPrefix += linePrefix_;
        }
        escaped = std::move(withPrefix);
    }
    text_->append(escaped);
}

int32_t SnippetBuilder::AddPlaceholder(std::u16string_view defaultText) {
    CheckNotDisposed();
    // The first number handed out is 1, which leaves 0 to the final tab stop.
    int32_t n = ++placeholderCounter_;
    if (defaultText.empty())
        *text_ += u"$" + Number(n);
    else
        *text_ += u"${" + Number(n) + u":" + Escape(defaultText) + u"}";
    return n;
}

int32_t SnippetBuilder::ReplaceWithPlaceholder(std::u16string_view text, const std::u16string* defaultText) {
    CheckNotDisposed();
    int32_t n = ++placeholderCounter_;
    std::u16string placeholder =
        defaultText ? u"${" + Number(n) + u":" + Escape(*defaultText) + u"}" : u"$" + Number(n);
    // The snippet holds the escaped form of what was added.
    std::u16string sought = Escape(text);
    // An empty search text would match at every position, so it replaces nothing; the number is
    // used up all the same.
    if (!sought.empty()) {
        std::u16string& body = *text_;
        // The search resumes behind the inserted placeholder. Replacing "a" with the default "a"
        // would otherwise find its own output again and never end.
        for (std::size_t at = body.find(sought); at != std::u16string::npos;
             at = body.find(sought, at + placeholder.size())) {
            body.replace(at, sought.size(), placeholder);
            // A stop at 10 moves to 8 when four units before it become "$1". The unset value -1 is
            // below every match position and stays unchanged.
            if (finalTabStop_ > static_cast<int32_t>(at))
                finalTabStop_ += static_cast<int32_t>(placeholder.size()) - static_cast<int32_t>(sought.size());
        }
    }
    return n;
}

void SnippetBuilder::AddTabStop() {
    CheckNotDisposed();
    if (finalTabStop_ >= 0)
        throw InvalidOperationException("$0 already inserted");
    finalTabStop_ = static_cast<int32_t>(text_->size());
    *text_ += u"$0";
}

std::u16string SnippetBuilder::Build() const {
    CheckNotDisposed();
    // The closing "$0" goes into a copy, so the builder can be extended and built again.
    std::u16string result = *text_;
    if (finalTabStop_ < 0)
        result += u"$0";
    return result;
}

void SnippetBuilder::Dispose() {
    CheckNotDisposed();
    text_->clear();
    php::syntax::StringUtils::StringBuilderPool().Free(std::move(text_));
}

void SnippetBuilder::Reset() {
    CheckNotDisposed();
    text_->clear();
    text_->append(linePrefix_);
    placeholderCounter_ = 0;
    finalTabStop_ = -1;
}

} // namespace quorvale::text::snippets
