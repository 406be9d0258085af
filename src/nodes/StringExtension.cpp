/*
 * Splits text into words and lines without copying, and rebuilds identifiers in a naming
 * convention. The word iterator yields start and length pairs, some of them empty;
 * AdjustIdentifier and LaravelViewKebabCase cut the words from the input and append them to a
 * pooled builder, mostly through AdjustWordForConvention. That method chooses separators and
 * capitals by whether the builder already holds text.
 */
#include "nodes/StringExtension.h"

#include "text/Unicode.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

namespace php::kestrune::language::nodes {

namespace {

namespace text = quorvale::text;
using quorvale::php::doccomments::ObjectPools;
using quorvale::php::doccomments::ObjectPoolsExtensions;

constexpr bool IsWordSeparator(char16_t c) noexcept {
    return c == u' ' || c == u'-' || c == u'.' || c == u'/' || c == u'_';
}

void AppendLower(std::u16string& builder, std::u16string_view word) {
    for (char16_t c : word)
        builder.push_back(text::ToLowerSimple(c));
}

// The word in lower case with its first character in upper case.
void AppendCapitalized(std::u16string& builder, std::u16string_view word) {
    // Taking the first character needs a non-empty word; AdjustWordForConvention returns early on
    // an empty one.
    builder.push_back(text::ToUpperSimple(text::ToLowerSimple(word.front())));
    AppendLower(builder, word.substr(1));
}

} // namespace

// Ends a word at a separator, which is dropped, or before a boundary character, which starts the
// next word. "fooBar" gives {0,3} and {3,3}; "foo-bar" gives {0,3}, an empty {4,0} and {4,3},
// because the letter after the dash is itself a boundary. Callers have to cope with empty spans.
void StringExtension::WordSpans::iterator::Advance() noexcept {
    if (finished_ || text_.empty()) {
        done_ = true;
        return;
    }
    done_ = false;
    const auto length = static_cast<int32_t>(text_.size());
    for (;;) {
        const int32_t i = position_;
        if (i >= length) {
            // The last word is still delivered here, empty after a trailing separator; the next
            // call sees finished_ and sets done_.
            current_ = {wordStart_, length - wordStart_};
            finished_ = true;
            return;
        }
        const char16_t c = text_[static_cast<std::size_t>(i)];
        if (IsWordSeparator(c)) {
            current_ = {wordStart_, i - wordStart_};
            wordStart_ = i + 1;
            position_ = i + 1;
            return;
        }
        if (i > 0) {
            const char16_t before = text_[static_cast<std::size_t>(i) - 1];
            // A letter after a non-letter, or upper case after lower case: "item2Go" splits into
            // "item2" and "Go", while "HTMLParser" stays whole.
            const bool boundary =
                (text::IsLetter(c) && !text::IsLetter(before)) || (text::IsUpper(c) && text::IsLower(before));
            if (boundary) {
                current_ = {wordStart_, i - wordStart_};
                wordStart_ = i;
                // Scanning resumes past the boundary character; staying on it would find the same
                // boundary again.
                position_ = i + 1;
                return;
            }
        }
        ++position_;
    }
}

bool StringExtension::SplitLinesEnumerator::MoveNext() noexcept {
    // The end marker is one past the size, because start_ equal to the size is still valid: text
    // ending in a break yields a final empty line.
    if (start_ > text_.size()) {
        current_ = {};
        return false;
    }
    const std::u16string_view rest = text_.substr(start_);
    std::size_t b = 0;
    while (b < rest.size() && rest[b] != u'\r' && rest[b] != u'\n')
        ++b;
    if (b == rest.size()) {
        current_ = rest;
        start_ = text_.size() + 1;
        return true;
    }
    const std::size_t k = (rest[b] == u'\r' && b + 1 < rest.size() && rest[b + 1] == u'\n') ? 2 : 1;
    current_ = rest.substr(0, includeLineBreaks_ ? b + k : b);
    start_ += b + k;
    return true;
}

std::u16string StringExtension::ToLowerFirstChar(std::u16string_view value) {
    std::u16string result(value);
    if (!result.empty())
        result[0] = text::ToLowerSimple(result[0]);
    return result;
}

std::u16string StringExtension::ToUpperFirstChar(std::u16string_view value) {
    std::u16string result(value);
    if (!result.empty())
        result[0] = text::ToUpperSimple(result[0]);
    return result;
}

void StringExtension::AdjustWordForConvention(std::u16string& builder, std::u16string_view word,
                                              NamingConvention convention) {
    if (word.empty())
        return;
    // Read before appending, so the first word gets no separator: "user" and "Name" become
    // "user_name" in snake_case.
    const bool empty = builder.empty();
    switch (convention) {
    case NamingConvention::CamelCase:
    case NamingConvention::PascalCase:
        AppendCapitalized(builder, word);
        return;
    case NamingConvention::snake_case:
        if (!empty)
            builder.push_back(u'_');
        AppendLower(builder, word);
        return;
    case NamingConvention::SpaceSeparatedLowerCase:
        if (!empty)
            builder.push_back(u' ');
        AppendLower(builder, word);
        return;
    case NamingConvention::KebabCaseLowerCase:
        if (!empty)
            builder.push_back(u'-');
        AppendLower(builder, word);
        return;
    default: // camelCase, and any value outside the enumeration
        if (empty)
            AppendLower(builder, word);
        else
            AppendCapitalized(builder, word);
        return;
    }
}

// The prefix goes in as one word, unsplit: "get" and "user-name" give "getUserName" in camelCase.
// An empty prefix adds nothing, so the identifier's first word is then treated as the first.
std::u16string StringExtension::AdjustIdentifier(std::u16string_view prefix, std::u16string_view identifier,
                                                 NamingConvention convention) {
    auto builder = ObjectPools::StringBuilderPool().Allocate();
    AdjustWordForConvention(*builder, prefix, convention);
    for (const WordSpan& word : SplitToWords(identifier))
        AdjustWordForConvention(
            *builder, identifier.substr(static_cast<std::size_t>(word.Start), static_cast<std::size_t>(word.Length)),
            convention);
    return ObjectPoolsExtensions::GetStringAndFree(std::move(builder));
}

// Turns slashes into dots and joins other words with hyphens: "Admin/UserList" gives
// "admin.user-list".
std::u16string StringExtension::LaravelViewKebabCase(std::u16string_view prefix, std::u16string_view name) {
    auto builder = ObjectPools::StringBuilderPool().Allocate();
    for (const WordSpan& word : SplitToWords(name)) {
        if (word.Length == 0)
            continue;
        const std::u16string_view wordText =
            name.substr(static_cast<std::size_t>(word.Start), static_cast<std::size_t>(word.Length));
        if (word.Start > 0 && name[static_cast<std::size_t>(word.Start) - 1] == u'/') {
            builder->push_back(u'.');
            AppendLower(*builder, wordText);
        } else {
            AdjustWordForConvention(*builder, wordText, NamingConvention::KebabCaseLowerCase);
        }
    }
    // Inserted last and unchanged, so the first word meets an empty builder and gets no leading
    // hyphen.
    if (!prefix.empty())
        builder->insert(0, prefix);
    return ObjectPoolsExtensions::GetStringAndFree(std::move(builder));
}

bool StringExtension::StartsWithWord(std::u16string_view value, std::u16string_view word,
                                     text::StringComparison comparison) noexcept {
    if (value.size() < word.size())
        return false;
    const std::u16string_view head = value.substr(0, word.size());
    const bool equal =
        comparison == text::StringComparison::OrdinalIgnoreCase ? text::EqualsIgnoreCase(head, word) : head == word;
    if (!equal)
        return false;
    if (value.size() == word.size())
        return true;
    // The word has to end here: "returns" does not match "return", but "return_x" does, as an
    // underscore is neither letter nor digit.
    const char16_t next = value[word.size()];
    return !text::IsLetter(next) && !text::IsDecimalDigit(next);
}

std::u16string& StringExtension::TrimEnd(std::u16string& builder) {
    std::size_t end = builder.size();
    while (end > 0 && text::IsWhiteSpace(builder[end - 1]))
        --end;
    builder.resize(end);
    return builder;
}

int32_t StringExtension::IndexOfNonWhiteSpace(std::u16string_view value) noexcept {
    for (std::size_t i = 0; i < value.size(); ++i)
        if (!text::IsWhiteSpace(value[i]))
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace php::kestrune::language::nodes
