// Finds the directive blocks of a Blade template ("@if" ... "@endif") and
// reports each as a range of lines, for folding and for re-indenting.
#pragma once

#include "blade/BladeLexer.h"
#include "blade/keywords/BladeKeywordMeta.h"
#include "text/Unicode.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::formatter::blade {

/// A 0-based line and character.
struct Position {
    int32_t Line = 0;
    int32_t Character = 0;

    friend constexpr bool operator==(Position, Position) noexcept = default;
};

/// The shared, read-only parts of the block finder.
class BladeFoldingTables {
public:
    BladeFoldingTables() = delete;

    /// The closing directive of a built-in block opener (ignoring case), or none.
    static std::optional<std::u16string_view> BuiltInClosing(std::u16string_view opening);
    /// "end" and the name's words in camel case ("hasRole" gives "endHasRole").
    static std::u16string ClosingNameOf(std::u16string_view name);

    /// An opening-name table keyed ignoring ASCII case.
    struct CaseInsensitiveHash {
        size_t operator()(std::u16string_view text) const noexcept;
    };
    struct CaseInsensitiveEqual {
        bool operator()(std::u16string_view a, std::u16string_view b) const noexcept;
    };
    using Table = std::unordered_map<std::u16string, std::u16string, CaseInsensitiveHash, CaseInsensitiveEqual>;
};

/// What a concrete resolver supplies: the document's text, its own range
/// type, and offsets turned into positions.
template <class TDocument, class TRange>
class BladeFoldingResolver {
public:
    virtual ~BladeFoldingResolver() = default;

    virtual std::u16string GetText(const TDocument& document) = 0;
    virtual TRange CreateFoldingRange(Position start, Position end) = 0;
    virtual Position ToPosition(const TDocument& document, int32_t offset) = 0;

    /// Appends a range per closed block, from the opening directive to the end
    /// of the line before the closing one. `projectDirectives` are the
    /// directives the project's frameworks add: the conditional ones open
    /// blocks closed by "end" + their name in camel case. With
    /// `includeArgumentRanges`, a directive argument over several lines adds a
    /// range too. Blocks left open give nothing.
    void CollectBladeFolding(std::vector<TRange>& result, const TDocument& document,
                             std::span<const php::blade::keywords::BladeKeywordMeta> projectDirectives,
                             bool includeArgumentRanges) {
        std::optional<BladeFoldingTables::Table> projectTable;
        auto projectClosing = [&](std::u16string_view name) -> std::optional<std::u16string_view> {
            if (!projectTable) {
                projectTable.emplace();
                for (const auto& directive : projectDirectives)
                    if (directive.IsConditional)
                        (*projectTable)[directive.Name] = BladeFoldingTables::ClosingNameOf(directive.Name);
            }
            auto found = projectTable->find(std::u16string(name));
            if (found == projectTable->end())
                return std::nullopt;
            return std::u16string_view(found->second);
        };

        std::u16string text = GetText(document);
        std::vector<Opening> stack;
        for (const php::blade::BladeToken& token : php::blade::BladeLexer::Tokenize(text)) {
            if (token.Type != php::blade::BladeTokenType::Tag)
                continue;
            std::u16string_view name = Trim(std::u16string_view(text).substr(static_cast<size_t>(token.Span.Start()),
                                                                             static_cast<size_t>(token.Span.Length())));
            int32_t offset = token.Span.Start();
            bool isElse = name.size() > 3 && name.substr(0, 4) == u"else";
            bool isEmpty = name == u"empty";
            bool closed = false;
            if (!stack.empty()) {
                const Opening& top = stack.back();
                bool emptyOfForelse = isEmpty && EqualsIgnoreCase(top.Closing, u"endforelse");
                if (name == top.Closing || isElse || emptyOfForelse) {
                    Opening opening = stack.back();
                    stack.pop_back();
                    Position s = ToPosition(document, opening.Offset);
                    Position e = ToPosition(document, offset);
                    if (s.Line < e.Line)
                        result.push_back(CreateFoldingRange(s, Position{e.Line - 1, MaxCharacter}));
                    if (isElse || emptyOfForelse)
                        stack.push_back(Opening{opening.Closing, offset});
                    closed = true;
                }
            }
            if (!closed) {
                if (auto builtIn = BladeFoldingTables::BuiltInClosing(name))
                    stack.push_back(Opening{std::u16string(*builtIn), offset});
                else if (auto own = projectClosing(name))
                    stack.push_back(Opening{std::u16string(*own), offset});
            }
            if (includeArgumentRanges && token.Argument.Length() >= 0) {
                Position s = ToPosition(document, token.Argument.Start());
                Position e = ToPosition(document, token.Argument.Start() + token.Argument.Length());
                if (s.Line < e.Line)
                    result.push_back(CreateFoldingRange(s, Position{e.Line - 1, MaxCharacter}));
            }
        }
    }

private:
    static constexpr int32_t MaxCharacter = std::numeric_limits<int32_t>::max();

    /// An open block: the closing name it expects (without "@") and where its
    /// opening directive starts.
    struct Opening {
        std::u16string Closing;
        int32_t Offset;
    };

    static std::u16string_view Trim(std::u16string_view name) {
        while (!name.empty() && (name.front() == u'@' || name.front() == u' '))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == u'@' || name.back() == u' '))
            name.remove_suffix(1);
        return name;
    }
    static bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
        return BladeFoldingTables::CaseInsensitiveEqual{}(a, b);
    }
};

namespace detail {

constexpr char16_t LowerAscii(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
constexpr char16_t UpperAscii(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}
inline bool IsUpper(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z';
}
inline bool IsLowerOrDigit(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace detail

inline std::optional<std::u16string_view> BladeFoldingTables::BuiltInClosing(std::u16string_view opening) {
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 28> table{{
        {u"if", u"endif"},
        {u"for", u"endfor"},
        {u"foreach", u"endforeach"},
        {u"forelse", u"endforelse"},
        {u"while", u"endwhile"},
        {u"switch", u"endswitch"},
        {u"can", u"endcan"},
        {u"canany", u"endcanany"},
        {u"auth", u"endauth"},
        {u"push", u"endpush"},
        {u"pushIf", u"endPushIf"},
        {u"pushOnce", u"endPushOnce"},
        {u"prepend", u"endprepend"},
        {u"fragment", u"endfragment"},
        {u"once", u"endonce"},
        {u"error", u"enderror"},
        {u"unless", u"endunless"},
        {u"isset", u"endisset"},
        {u"empty", u"endempty"},
        {u"guest", u"endguest"},
        {u"env", u"endenv"},
        {u"production", u"endproduction"},
        {u"section", u"endsection"},
        {u"hasSection", u"endif"},
        {u"sectionMissing", u"endif"},
        {u"session", u"endsession"},
        {u"verbatim", u"endverbatim"},
        {u"php", u"endphp"},
    }};
    for (const auto& [open, close] : table)
        if (text::EqualsIgnoreAsciiCase(open, opening))
            return close;
    return std::nullopt;
}

inline std::u16string BladeFoldingTables::ClosingNameOf(std::u16string_view name) {
    // Words break at "_", "-" and where a capital follows a small letter or digit.
    std::u16string result = u"end";
    bool wordStart = true;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c == u'_' || c == u'-') {
            wordStart = true;
            continue;
        }
        if (i > 0 && detail::IsUpper(c) && detail::IsLowerOrDigit(name[i - 1]))
            wordStart = true;
        result += wordStart ? detail::UpperAscii(c) : detail::LowerAscii(c);
        wordStart = false;
    }
    return result;
}

inline size_t BladeFoldingTables::CaseInsensitiveHash::operator()(std::u16string_view text) const noexcept {
    size_t hash = 1469598103934665603ull;
    for (char16_t c : text)
        hash = (hash ^ detail::LowerAscii(c)) * 1099511628211ull;
    return hash;
}

inline bool BladeFoldingTables::CaseInsensitiveEqual::operator()(std::u16string_view a,
                                                                 std::u16string_view b) const noexcept {
    return text::EqualsIgnoreAsciiCase(a, b);
}

} // namespace quorvale::php::formatter::blade
