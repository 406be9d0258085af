// Text helpers for writing and rewriting names: first-letter case, splitting
// an identifier into words and writing it in a naming convention (generated
// getters, code-action identifiers, settings rule names), kebab-case Laravel
// view names, joining, leading-word tests and a line enumerator.
//
// Every case rule is culture-free (simple Unicode case mapping), so results
// never depend on the process locale.
#pragma once

#include "text/Exceptions.h"
#include "text/SplitStringExtension.h"
#include "text/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace php::kestrune::language::nodes {

class StringExtension {
public:
    enum class NamingConvention : int32_t {
        camelCase = 0,
        /// A second name for 0 (`default` is a C++ keyword).
        Default = 0,
        CamelCase = 1,
        PascalCase = 2,
        snake_case = 3,
        SpaceSeparatedLowerCase = 4,
        KebabCaseLowerCase = 5,
    };

    /// A word of a text: `Start` and `Length` in UTF-16 units.
    struct WordSpan {
        int32_t Start = 0;
        int32_t Length = 0;
        friend bool operator==(const WordSpan&, const WordSpan&) = default;
    };

    /// The words of a text, found one at a time as the range is walked; the
    /// text must outlive it. Empty spans appear right after a separator that
    /// is followed by a letter; consumers skip them.
    class WordSpans {
    public:
        class iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = WordSpan;
            using difference_type = std::ptrdiff_t;
            using pointer = const WordSpan*;
            using reference = const WordSpan&;

            iterator() noexcept = default;
            const WordSpan& operator*() const noexcept { return current_; }
            const WordSpan* operator->() const noexcept { return &current_; }
            iterator& operator++() noexcept {
                Advance();
                return *this;
            }
            void operator++(int) noexcept { Advance(); }
            friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.done_ == b.done_; }

        private:
            friend class WordSpans;
            explicit iterator(std::u16string_view text) noexcept : text_(text), done_(text.empty()) { Advance(); }
            void Advance() noexcept;

            std::u16string_view text_;
            WordSpan current_;
            int32_t wordStart_ = 0;
            int32_t position_ = 0;
            bool finished_ = false; // the last span (up to the end) was yielded
            bool done_ = true;
        };

        explicit WordSpans(std::u16string_view text) noexcept : text_(text) {}
        iterator begin() const noexcept { return iterator(text_); }
        iterator end() const noexcept { return iterator(); }

    private:
        std::u16string_view text_;
    };

    /// The lines of a text, split at CR LF, CR and LF, with or without their
    /// breaks. A text ending in a break has a final empty line; the empty text
    /// has one empty line. A value: copying it copies its position.
    class SplitLinesEnumerator {
    public:
        explicit SplitLinesEnumerator(std::u16string_view text, bool includeLineBreaks = false) noexcept
            : text_(text), includeLineBreaks_(includeLineBreaks) {}

        bool MoveNext() noexcept;
        std::u16string_view Current() const noexcept { return current_; }

    private:
        std::u16string_view text_;
        bool includeLineBreaks_;
        std::size_t start_ = 0;
        std::u16string_view current_;
    };

    /// The empty text stays empty; otherwise the first character in lower
    /// (upper) case.
    static std::u16string ToLowerFirstChar(std::u16string_view text);
    static std::u16string ToUpperFirstChar(std::u16string_view text);

    /// `prefix` as the first word, then the words of `identifier`, each written
    /// in `convention` ("get" + "user_name" in camelCase: "getUserName").
    static std::u16string AdjustIdentifier(std::u16string_view prefix, std::u16string_view identifier,
                                           NamingConvention convention);
    /// Appends `word` in the convention's form; an empty word appends nothing.
    static void AdjustWordForConvention(std::u16string& builder, std::u16string_view word, NamingConvention convention);
    /// Words end at a blank, "-", ".", "/" or "_" (dropped), and start before an
    /// upper-case letter after a lower-case one and before a letter after a
    /// non-letter; digits stay with the letters before them.
    static WordSpans SplitToWords(std::u16string_view text) noexcept { return WordSpans(text); }

    /// A Laravel view or component name in dotted kebab form, `prefix` in
    /// front: ("mail::", "Admin/UserProfile") gives "mail::admin.user-profile".
    static std::u16string LaravelViewKebabCase(std::u16string_view prefix, std::u16string_view name);

    /// Appends the texts of `list` in order with `separator` between them;
    /// absent texts (empty optionals, null pointers) add nothing but keep
    /// their separators. A null `result` fails naming "result".
    template <class Range>
    static std::u16string& AppendJoin(std::u16string* result, std::optional<std::u16string_view> separator,
                                      const Range& list) {
        if (result == nullptr)
            throw quorvale::ArgumentNullException("result");
        bool first = true;
        for (const auto& item : list) {
            if (!first && separator)
                result->append(*separator);
            first = false;
            if (auto text = AsText(item))
                result->append(*text);
        }
        return *result;
    }

    /// Appends, for each text of `list`, `separator` (not before the first),
    /// then `prefix` when present, then the text when present. A null
    /// `result` fails naming "result".
    template <class Range>
    static std::u16string& AppendJoin(std::u16string* result, char16_t separator,
                                      std::optional<std::u16string_view> prefix, const Range& list) {
        if (result == nullptr)
            throw quorvale::ArgumentNullException("result");
        bool first = true;
        for (const auto& item : list) {
            if (!first)
                result->push_back(separator);
            first = false;
            if (prefix)
                result->append(*prefix);
            if (auto text = AsText(item))
                result->append(*text);
        }
        return *result;
    }

    /// `text` starts with `word` and ends there or goes on with a character
    /// that is neither a letter nor a decimal digit ("ignore-line" starts with
    /// the word "ignore", "ignore2" does not).
    static bool StartsWithWord(std::u16string_view text, std::u16string_view word,
                               quorvale::text::StringComparison comparison) noexcept;
    /// Removes trailing white space in place.
    static std::u16string& TrimEnd(std::u16string& builder);
    /// The index of the first character that is not white space, or -1.
    static int32_t IndexOfNonWhiteSpace(std::u16string_view text) noexcept;
    /// Empty or white space only.
    static bool IsBlank(std::u16string_view text) noexcept { return IndexOfNonWhiteSpace(text) < 0; }
    /// The text without white space at its end (and, for `Trim`, at its start).
    static std::u16string_view TrimEnd(std::u16string_view text) noexcept {
        while (!text.empty() && quorvale::text::IsWhiteSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }
    static std::u16string_view Trim(std::u16string_view text) noexcept {
        const int32_t start = IndexOfNonWhiteSpace(text);
        return start < 0 ? std::u16string_view() : TrimEnd(text.substr(static_cast<std::size_t>(start)));
    }

private:
    static std::optional<std::u16string_view> AsText(std::u16string_view text) noexcept { return text; }
    static std::optional<std::u16string_view> AsText(const std::u16string& text) noexcept { return text; }
    static std::optional<std::u16string_view> AsText(const char16_t* text) noexcept {
        return text ? std::optional<std::u16string_view>(text) : std::nullopt;
    }
    static std::optional<std::u16string_view> AsText(const std::u16string* text) noexcept {
        return text ? std::optional<std::u16string_view>(*text) : std::nullopt;
    }
    template <class T>
    static std::optional<std::u16string_view> AsText(const std::optional<T>& text) noexcept {
        return text ? AsText(*text) : std::nullopt;
    }
};

} // namespace php::kestrune::language::nodes
