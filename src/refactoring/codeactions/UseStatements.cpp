/*
 * Finds the block of import statements around a position by walking the token list, parses it into
 * UseData records and turns these into one text edit. Sorting and removal rewrite the range from
 * the first `use` to the last statement, while insertion asks Place for the smallest edit that
 * adds one name. Both go through Scan, which depends on FindFirstUse for its starting token and
 * stops at the first thing that TryConsume rejects. Kind order and Compare are shared, so an
 * inserted statement lands where the sort would look for it. The factory method at the end
 * supplies the unused spans that the removal matches by start offset.
 */
#include "refactoring/codeactions/UseStatements.h"

#include "flow/validation/UnusedAliasAnalysis.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "syntax/ast/Statements.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::refactoring::codeactions {

namespace {

using codesense::parser::TokenInfo;
using codesense::parser::TokensBuffer;
using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;

bool IsComment(const TokenInfo& token) {
    return token.Token == Tokens::T_COMMENT || token.Token == Tokens::T_DOC_COMMENT ||
           token.Category == TokenCategory::Comment || token.Category == TokenCategory::LineComment;
}
bool IsWhite(const TokenInfo& token) {
    return token.Token == Tokens::T_WHITESPACE || token.Category == TokenCategory::WhiteSpace;
}
bool IsBlank(const TokenInfo& token) { return IsComment(token) || IsWhite(token); }

/// The tokens of the whole document with its text.
struct TokenView {
    std::span<const TokenInfo> List;
    std::u16string Storage;
    // Must stay declared after Storage: members are initialised in declaration order, and
    // SnapshotText is handed Storage while Text is being set up.
    std::u16string_view Text;

    explicit TokenView(TokensBuffer& buffer) : List(buffer.AllTokens()), Text(buffer.SnapshotText(Storage)) {}

    int32_t Size() const { return static_cast<int32_t>(List.size()); }
    const TokenInfo& operator[](int32_t i) const { return List[static_cast<std::size_t>(i)]; }
    std::u16string_view TextOf(Span span) const {
        // A span outside the text gives an empty view instead of the exception substr would throw
        // for a start past the end.
        if (!span.IsValid() || span.Start() < 0 || span.End() > static_cast<int32_t>(Text.size()))
            return {};
        return Text.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
    }
    std::u16string_view TextOf(int32_t i) const { return TextOf((*this)[i].Span); }
    // Out-of-range indexes read as END, so callers can pass on the Size() or -1 of the two
    // searches below without a check.
    Tokens Code(int32_t i) const { return i >= 0 && i < Size() ? (*this)[i].Token : Tokens::END; }
    // Starts looking after `i`. Callers that want the first solid token at or after `i` therefore
    // pass `i - 1`.
    int32_t NextSolid(int32_t i) const {
        for (++i; i < Size(); ++i)
            if (!IsBlank((*this)[i]))
                return i;
        return Size();
    }
    int32_t PreviousSolid(int32_t i) const {
        for (--i; i >= 0; --i)
            if (!IsBlank((*this)[i]))
                return i;
        return -1;
    }
};

/// The first `use` of the block the token at `position` belongs to, or -1.
int32_t FindFirstUse(const TokenView& view, int32_t position, TokensBuffer& buffer) {
    if (view.Size() == 0)
        return -1;
    // A position past the last token is clipped to it, so the walk below starts inside the list.
    int32_t index = std::min(buffer.FindTokenIndex(position), view.Size() - 1);
    int32_t found = -1;
    // Walks backwards and keeps overwriting `found`, so the topmost `use` wins. For `namespace N;
    // use A; use B;` with the position in B, it meets B's `use`, then A's, and returns A's on
    // reaching `namespace`.
    for (int32_t i = index; i >= 0; --i) {
        switch (view[i].Token) {
        case Tokens::T_USE:
            if (view.Code(view.NextSolid(i)) == Tokens::T_LPAREN)
                return -1; // a closure's
            found = i;
            break;
        case Tokens::T_CONST:
        case Tokens::T_FUNCTION: {
            // In `use function f;`, `use A\{const B}` or `{X, function y}` the keyword belongs to
            // an import. After anything else it starts a declaration or a closure, so the position
            // is not in an import block.
            const Tokens before = view.Code(view.PreviousSolid(i));
            if (before != Tokens::T_COMMA && before != Tokens::T_LBRACE && before != Tokens::T_USE)
                return -1;
            break;
        }
        case Tokens::T_NAMESPACE:
        case Tokens::T_DECLARE:
            return found;
        case Tokens::T_LPAREN:
            // Going backwards, the parenthesis of `declare(strict_types=1)` is met before its
            // keyword. It bounds the block from above, while any other parenthesis means ordinary
            // code.
            if (view.Code(view.PreviousSolid(i)) == Tokens::T_DECLARE)
                return found;
            return -1;
        // None of these tokens occurs within an import statement. Meeting one means that code or a
        // type body lies between the position and the imports, as with a trait's `use` inside a
        // class. Braces are not listed, because import groups and namespace blocks have them.
        case Tokens::T_LBRACKET:
        case Tokens::T_VARIABLE:
        case Tokens::T_FOR:
        case Tokens::T_FOREACH:
        case Tokens::T_SWITCH:
        case Tokens::T_GLOBAL:
        case Tokens::T_VAR:
        case Tokens::T_CLASS:
        case Tokens::T_TRAIT:
        case Tokens::T_INTERFACE:
        // An enum's body holds trait uses as a class body does.
        case Tokens::T_ENUM:
            return -1;
        default:
            break;
        }
    }
    return found;
}

// Outside a separator only T_STRING counts, which is what makes `as` end the name in `Foo as Bar`.
// After a separator the spelling decides, so the `List` of `App\List` is accepted though it is
// lexed as a keyword.
bool IsNameWord(const TokenView& view, int32_t i, bool afterSeparator) {
    const TokenInfo& token = view[i];
    if (token.Token == Tokens::T_STRING)
        return true;
    // Reserved words are names inside a namespaced name.
    if (!afterSeparator)
        return false;
    const std::u16string_view text = view.TextOf(i);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return text::IsLetter(c) || text::IsDecimalDigit(c) || c == u'_' || c >= 0x80;
    });
}

/// A name from the token at `i`: identifiers and separators with blanks in
/// between; `i` ends after its last token. False without an identifier.
bool ReadName(const TokenView& view, int32_t& i, syntax::QualifiedName& name, Span& nameSpan, Span& baseSpan) {
    std::vector<std::u16string_view> words;
    int32_t first = -1;
    int32_t last = -1;
    bool afterSeparator = false;
    for (int32_t j = i; j < view.Size(); ++j) {
        const TokenInfo& token = view[j];
        if (IsBlank(token))
            continue;
        if (token.Token == Tokens::T_NS_SEPARATOR) {
            if (first < 0)
                first = j;
            last = j;
            afterSeparator = true;
            continue;
        }
        // A second word needs a separator before it, so a name ends at the first word that merely
        // follows another.
        if (IsNameWord(view, j, afterSeparator) && (words.empty() || afterSeparator)) {
            if (first < 0)
                first = j;
            last = j;
            words.push_back(view.TextOf(j));
            baseSpan = token.Span;
            afterSeparator = false;
            continue;
        }
        break;
    }
    if (words.empty())
        return false;
    name = syntax::QualifiedName(std::span<const std::u16string_view>(words), true, false);
    // The span runs from a leading separator to a trailing one. In `App\{A, B}` it covers `App\`,
    // while baseSpan covers only `App`, and `i` moves on to the brace.
    nameSpan = Span::FromBounds(view[first].Span.Start(), view[last].Span.End());
    i = last + 1;
    return true;
}

// Returns the keyword as written, letter case included, and moves `i` past it. For a class import
// it returns an empty text and leaves `i` alone, which is how an empty Kind comes to mean a class.
std::u16string KeywordAt(const TokenView& view, int32_t& i) {
    const int32_t j = view.NextSolid(i - 1);
    if (view.Code(j) == Tokens::T_FUNCTION || view.Code(j) == Tokens::T_CONST) {
        i = j + 1;
        return std::u16string(view.TextOf(j));
    }
    return {};
}

/// `as` and an identifier after the token at `i`; `i` moves past them.
void ReadAlias(const TokenView& view, int32_t& i, std::optional<syntax::Name>& alias, Span& aliasSpan) {
    const int32_t as = view.NextSolid(i - 1);
    if (view.Code(as) != Tokens::T_AS)
        return;
    const int32_t word = view.NextSolid(as);
    // Passing true lets a reserved word through as an alias. On a missing or unusable word, `i`
    // and both outputs keep their values, so the caller then stumbles over `as` where it expects a
    // delimiter.
    if (word >= view.Size() || view.Code(word) == Tokens::T_SEMI || view.Code(word) == Tokens::T_COMMA ||
        view.Code(word) == Tokens::T_RBRACE || !IsNameWord(view, word, true))
        return;
    alias = syntax::Name(view.TextOf(word));
    aliasSpan = view[word].Span;
    i = word + 1;
}

/// The group after "{" at `open`: items up to "}"; `i` ends after "}". False
/// for a malformed group.
bool ReadGroup(const TokenView& view, int32_t open, int32_t& i, std::vector<UseGroupItem>& items) {
    int32_t j = open + 1;
    for (;;) {
        UseGroupItem item;
        // Taken before KeywordAt moves `j`, so that ItemSpan starts at the item's own `function`
        // or `const`. A new item inserted at that start then goes in front of the keyword.
        const int32_t head = view.NextSolid(j - 1);
        item.Kind = KeywordAt(view, j);
        Span nameSpan;
        Span baseSpan;
        // An empty group `{}` fails here, since each round needs a name.
        if (!ReadName(view, j, item.Name, nameSpan, baseSpan))
            return false;
        Span aliasSpan = Span::Invalid();
        ReadAlias(view, j, item.Alias, aliasSpan);
        const int32_t end = aliasSpan.IsValid() ? aliasSpan.End() : nameSpan.End();
        item.ItemSpan = Span::FromBounds(view[head].Span.Start(), end);
        items.push_back(std::move(item));
        const int32_t next = view.NextSolid(j - 1);
        if (view.Code(next) == Tokens::T_COMMA) {
            j = next + 1;
            // A trailing comma before "}" is allowed.
            if (view.Code(view.NextSolid(j - 1)) == Tokens::T_RBRACE) {
                i = view.NextSolid(j - 1) + 1;
                return true;
            }
            continue;
        }
        if (view.Code(next) == Tokens::T_RBRACE) {
            i = next + 1;
            return true;
        }
        return false;
    }
}

/// One statement from the token at `i`; `i` ends after it.
bool TryConsume(const TokenView& view, int32_t& i, UseData& use) {
    int32_t j = i;
    while (j < view.Size() && IsWhite(view[j]))
        ++j;
    // Leading white space is skipped first, so Comments starts at a real comment. All comments up
    // to `use` are taken as one piece, with the line breaks between them.
    const int32_t commentsStart = j;
    while (j < view.Size() && IsBlank(view[j]))
        ++j;
    if (view.Code(j) != Tokens::T_USE)
        return false;
    if (j > commentsStart)
        use.Comments = std::u16string(text::TrimWhiteSpace(
            view.TextOf(Span::FromBounds(view[commentsStart].Span.Start(), view[j - 1].Span.End()))));
    const int32_t useToken = j;
    ++j;
    use.Kind = KeywordAt(view, j);
    if (!ReadName(view, j, use.Name, use.NameSpan, use.BaseNameSpan))
        return false;
    const int32_t next = view.NextSolid(j - 1);
    if (view.Code(next) == Tokens::T_LBRACE) {
        int32_t after = next;
        std::vector<UseGroupItem> items;
        // ReadGroup leaves `after` alone on failure, and `j` then still stands at the brace. The
        // semicolon test below rejects the statement, so a malformed group ends the scan.
        if (ReadGroup(view, next, after, items)) {
            use.GroupItems = std::move(items);
            use.IsGroup = true;
            j = after;
        }
    } else {
        ReadAlias(view, j, use.Alias, use.AliasSpan);
    }
    const int32_t semi = view.NextSolid(j - 1);
    if (view.Code(semi) != Tokens::T_SEMI)
        return false;
    int32_t end = view[semi].Span.End();
    j = semi + 1;
    // Comments that follow on the same line go with the statement.
    for (int32_t k = j; k < view.Size(); ++k) {
        const TokenInfo& token = view[k];
        if (IsWhite(token)) {
            // A line break ends the statement's line. Comments after it are left for the next
            // statement, which collects them as its leading Comments.
            if (view.TextOf(k).find(u'\n') != std::u16string_view::npos)
                break;
            continue;
        }
        if (!IsComment(token))
            break;
        const std::u16string_view comment = view.TextOf(k);
        // A line comment's token can include its line break. For the token `// x` plus a newline,
        // size is 5 and length 4, so the span ends after the `x` and the loop stops.
        std::size_t length = comment.size();
        while (length > 0 && text::IsWhiteSpace(comment[length - 1]))
            --length;
        // A block comment that goes on to the next line stays where it is.
        if (comment.starts_with(u"/*") && !comment.substr(0, length).ends_with(u"*/"))
            break;
        end = token.Span.Start() + static_cast<int32_t>(length);
        j = k + 1;
        if (length < comment.size())
            break; // the line ended inside the comment's token
    }
    // Leading comments are outside the span and held only in Comments, while comments that follow
    // on the same line are inside it. Apply writes the two parts separately and relies on them not
    // overlapping.
    use.Span = Span::FromBounds(view[useToken].Span.Start(), end);
    i = j;
    return true;
}

std::vector<UseData> Scan(const TokenView& view, TokensBuffer& buffer, int32_t position) {
    std::vector<UseData> uses;
    // Scanning starts on the `use` token itself. Comments above the first statement are thus never
    // collected, and they also lie outside the range that Apply replaces.
    int32_t i = FindFirstUse(view, position, buffer);
    if (i < 0)
        return uses;
    for (;;) {
        UseData use;
        if (!TryConsume(view, i, use))
            break;
        uses.push_back(std::move(use));
    }
    return uses;
}

// Kind comes before name: classes, functions, constants. Only the sign of the result matters, and
// 0 leaves the order to the stable sort.
int32_t Order(const UseData& a, const UseData& b, int32_t flags) {
    const int32_t byKind = SortUsesCodeAction::KeywordOrder(a.Kind) - SortUsesCodeAction::KeywordOrder(b.Kind);
    if (byKind != 0)
        return byKind;
    return SortUsesCodeAction::Compare(a.Name, b.Name, flags);
}

// Counts one separator per namespace part, so `App\Foo` gives 3 + 1 + 3 = 7, and a leading
// backslash adds one more.
int32_t WrittenLength(const syntax::QualifiedName& name) {
    int32_t length = name.IsFullyQualifiedName() ? 1 : 0;
    for (const syntax::Name& part : name.Namespaces())
        length += static_cast<int32_t>(part.View().size()) + 1;
    return length + static_cast<int32_t>(name.Name().View().size());
}

bool SameAlias(const std::optional<syntax::Name>& a, const std::optional<syntax::Name>& b) {
    if (!a || !b)
        return !a && !b;
    return text::EqualsIgnoreCase(a->View(), b->View());
}

constexpr bool Sorts(int32_t flags) { return (flags & (UseSortFlags::Alphabetic | UseSortFlags::ByLength)) != 0; }

std::u16string TitleFor(int32_t flags) {
    if ((flags & UseSortFlags::RemoveUnused) != 0)
        return Sorts(flags) ? u"Remove and Sort Uses" : u"Remove Unused Uses";
    return Sorts(flags) ? u"Sort Uses" : u"Uses Action";
}

/// Whether an import keeps its own base name (no alias, or the same one).
bool KeepsBaseName(const std::optional<syntax::Name>& alias, const syntax::Name& base) {
    // `use A\B as C;` does not make `B` usable, so it does not count as importing A\B under its
    // own name.
    return !alias || text::EqualsIgnoreCase(alias->View(), base.View());
}

/// The full name of a group item.
syntax::QualifiedName InGroup(const UseData& group, const UseGroupItem& item) {
    // The group's whole name becomes namespace parts: group `A\B` with item `C\D` gives the parts
    // A, B, C and the base name D.
    std::vector<syntax::Name> parts(group.Name.Namespaces().begin(), group.Name.Namespaces().end());
    parts.push_back(group.Name.Name());
    parts.insert(parts.end(), item.Name.Namespaces().begin(), item.Name.Namespaces().end());
    return syntax::QualifiedName(item.Name.Name(), std::move(parts), false);
}

} // namespace

// flags_ looks at `unused` before the vector is moved into unused_, and title_ is made from
// flags_. Members are initialised in declaration order, so the class must declare them in this
// order. A non-empty list switches removal on even if the caller's flags lack it.
SortUsesCodeAction::SortUsesCodeAction(int32_t flags, std::vector<syntax::Span> unused)
    : flags_(flags | (unused.empty() ? 0 : UseSortFlags::RemoveUnused)), unused_(std::move(unused)),
      title_(TitleFor(flags_)) {}

SortUsesCodeAction::SortUsesCodeAction(int32_t flags, std::u16string title) : flags_(flags), title_(std::move(title)) {}

const ::quorvale::languageserver::protocol::CodeActionInfo& SortUsesCodeAction::Info() const {
    if (!Sorts(flags_))
        return KnownCodeActions::Get(KnownAction::RemoveUnusedUses);
    if ((flags_ & UseSortFlags::RemoveUnused) != 0)
        return KnownCodeActions::Get(KnownAction::SortAndRemoveUnusedUses);
    return KnownCodeActions::Get(KnownAction::SortUses);
}

int32_t SortUsesCodeAction::KeywordOrder(std::u16string_view kind) {
    if (kind.empty())
        return 1;
    if (text::EqualsIgnoreAsciiCase(kind, u"function"))
        return 2;
    if (text::EqualsIgnoreAsciiCase(kind, u"const"))
        return 3;
    return 4;
}

// Alphabetic takes precedence over ByLength when both are set, and with neither all names tie.
// Names are compared part by part, so `A\Z` comes before `AB\C`: the first parts are `A` and `AB`,
// and the shorter wins. Comparing the whole strings would reverse them, as `B` is below the
// backslash in code order.
int32_t SortUsesCodeAction::Compare(const syntax::QualifiedName& a, const syntax::QualifiedName& b, int32_t flags) {
    if ((flags & UseSortFlags::Alphabetic) != 0) {
        const std::span<const syntax::Name> left = a.Namespaces();
        const std::span<const syntax::Name> right = b.Namespaces();
        auto segment = [](std::span<const syntax::Name> namespaces, const syntax::QualifiedName& name,
                          std::size_t index) -> std::u16string_view {
            if (index < namespaces.size())
                return namespaces[index].View();
            if (index == namespaces.size())
                return name.Name().View();
            return {};
        };
        const bool caseSensitive = (flags & UseSortFlags::CaseSensitive) != 0;
        for (std::size_t i = 0;; ++i) {
            const std::u16string_view x = segment(left, a, i);
            const std::u16string_view y = segment(right, b, i);
            // A name that has run out of parts yields empty ones. `App\Foo` and `App\Foo\Bar` tie
            // twice, then an empty part meets `Bar` and the shorter name goes first.
            if (x.empty() && y.empty())
                return 0;
            // Ordinal, after lower-casing both unless letter case counts.
            const std::size_t n = std::min(x.size(), y.size());
            for (std::size_t k = 0; k < n; ++k) {
                const char16_t l = caseSensitive ? x[k] : text::ToLowerSimple(x[k]);
                const char16_t r = caseSensitive ? y[k] : text::ToLowerSimple(y[k]);
                if (l != r)
                    return l < r ? -1 : 1;
            }
            if (x.size() != y.size())
                return x.size() < y.size() ? -1 : 1;
        }
    }
    if ((flags & UseSortFlags::ByLength) != 0)
        return WrittenLength(a) - WrittenLength(b);
    return 0;
}

// `\A\B` and `A\B` import the same thing, so the leading separator is taken out of the comparison.
bool SortUsesCodeAction::SameName(const syntax::QualifiedName& a, const syntax::QualifiedName& b) {
    return a.WithFullyQualified(false) == b.WithFullyQualified(false);
}

std::vector<UseData> SortUsesCodeAction::ScanUses(TokensBuffer& tokens, int32_t position) {
    const TokenView view(tokens);
    return Scan(view, tokens, position);
}

TextReplacement SortUsesCodeAction::Apply(TokensBuffer* tokens, int32_t position) {
    // With no tokens or no imports the edit is an empty text on an empty span at 0, which changes
    // nothing when applied.
    if (!tokens)
        return {std::u16string(), Span(0, 0)};
    const TokenView view(*tokens);
    std::vector<UseData> uses = Scan(view, *tokens, position);
    if (uses.empty())
        return {std::u16string(), Span(0, 0)};
    // Must be computed before sorting, while front and back are still the first and last
    // statements in the document.
    const Span replaced = Span::FromBounds(uses.front().Span.Start(), uses.back().Span.End());
    if (Sorts(flags_))
        std::stable_sort(uses.begin(), uses.end(),
                         [this](const UseData& a, const UseData& b) { return Order(a, b, flags_) < 0; });
    std::u16string text;
    const UseData* previous = nullptr;
    for (const UseData& use : uses) {
        // Only starts are compared, because use.Span can run past the semicolon to a comment on
        // the same line. A dropped statement takes its leading comments with it.
        if (std::any_of(unused_.begin(), unused_.end(),
                        [&](const Span& span) { return span.Start() == use.Span.Start(); }))
            continue;
        // Compares only with the last statement written, so repeats are dropped when they are
        // neighbours. Sorting brings equal names together; without it, `use A; use B; use A;`
        // keeps all three.
        if (previous && !previous->IsGroup && !use.IsGroup && SameAlias(previous->Alias, use.Alias) &&
            SameName(previous->Name, use.Name) && previous->Kind == use.Kind)
            continue;
        // The text already ends with a line break here, so one more leaves an empty line between
        // the kinds.
        if (previous && (flags_ & UseSortFlags::SeparateKinds) != 0 &&
            KeywordOrder(previous->Kind) != KeywordOrder(use.Kind))
            text += u"\r\n";
        if (!use.Comments.empty())
            text.append(use.Comments).append(u"\r\n");
        // The statement is copied from the document instead of being rebuilt, which keeps its
        // inner spacing and same-line comment.
        text.append(text::TrimWhiteSpace(view.TextOf(use.Span))).append(u"\r\n");
        previous = &use;
    }
    // The replaced range ends with the last statement, so the line break after it is still in the
    // document and must not be written twice. If every statement was dropped, the text is empty
    // and the range is deleted.
    while (!text.empty() && text::IsWhiteSpace(text.back()))
        text.pop_back();
    return {std::move(text), replaced};
}

InsertUseCodeAction::InsertUseCodeAction(std::u16string indentation, int32_t start, syntax::QualifiedName name,
                                         syntax::AliasKind aliasKind, int32_t flags)
    : SortUsesCodeAction(flags, u"Insert Use"), start_(start) {
    if (start < 0)
        throw quorvale::ArgumentOutOfRangeException("start");
    // For the statement to be inserted, Comments holds the indentation written in front of it, not
    // a comment.
    use_.Comments = std::move(indentation);
    use_.Kind = std::u16string(syntax::SyntaxFacts::GetAliasKindText(aliasKind));
    // The written statement has no leading separator, and names compared with this one need none
    // either.
    use_.Name = name.WithFullyQualified(false);
    use_.Span = Span(start, 0);
}

std::u16string InsertUseCodeAction::StatementText() const {
    std::u16string text = u"use ";
    if (!use_.Kind.empty())
        text.append(use_.Kind).append(u" ");
    return text.append(use_.Name.ToString()).append(u";");
}

// Has three outcomes: no value means this statement cannot take the name, an invalid replacement
// means the group already has it, and anything else is the edit to make. Joining an existing group
// needs no flag; turning a single import into a group needs MergeIntoGroup.
std::optional<TextReplacement> InsertUseCodeAction::TryAddToGroupUse(const UseData& existing, const UseData& added,
                                                                      int32_t flags) {
    const std::span<const syntax::Name> prefix = existing.Name.Namespaces();
    const std::span<const syntax::Name> parts = added.Name.Namespaces();
    if (existing.IsGroup) {
        if (existing.GroupItems.empty())
            return std::nullopt;
        // A group with its own keyword takes only that kind. One without a keyword takes any, and
        // the new item then carries its own.
        if (!existing.Kind.empty() && !text::EqualsIgnoreAsciiCase(existing.Kind, added.Kind))
            return std::nullopt;
        // The group's prefix is its whole written name, base name included.
        const std::size_t prefixLength = prefix.size() + 1;
        // The name must be longer than the prefix. With the group `A\B\{...}` prefixLength is 2:
        // adding `A\B` has 1 + 1 parts and is refused, adding `A\B\X\Y` has 3 + 1 and leaves
        // `X\Y`. This also keeps parts[i] in range in the loop below.
        if (parts.size() + 1 <= prefixLength)
            return std::nullopt;
        for (std::size_t i = 0; i < prefixLength; ++i) {
            const syntax::Name& word = i < prefix.size() ? prefix[i] : existing.Name.Name();
            if (!(word == parts[i]))
                return std::nullopt;
        }
        std::vector<syntax::Name> restNamespaces(parts.begin() + static_cast<std::ptrdiff_t>(prefixLength),
                                                 parts.end());
        const syntax::QualifiedName rest(added.Name.Name(), std::move(restNamespaces), false);
        // An item without a keyword has the kind of its group.
        auto itemKind = [&](const UseGroupItem& item) -> std::u16string_view {
            return item.Kind.empty() ? std::u16string_view(existing.Kind) : std::u16string_view(item.Kind);
        };
        for (const UseGroupItem& item : existing.GroupItems)
            if (SameName(item.Name, rest) && text::EqualsIgnoreAsciiCase(itemKind(item), added.Kind) &&
                KeepsBaseName(item.Alias, item.Name.Name()))
                return TextReplacement::Invalid();
        std::u16string itemText;
        // The kinds can differ only when the group has none and the added name does, so added.Kind
        // is not empty here.
        if (!text::EqualsIgnoreAsciiCase(existing.Kind, added.Kind))
            itemText.append(added.Kind).append(u" ");
        itemText.append(rest.ToString());
        // Before the first item that sorts after it, else after the last.
        for (const UseGroupItem& item : existing.GroupItems)
            if (KeywordOrder(itemKind(item)) > KeywordOrder(added.Kind) ||
                (KeywordOrder(itemKind(item)) == KeywordOrder(added.Kind) && Compare(item.Name, rest, flags) > 0))
                return TextReplacement{itemText + u", ", Span(item.ItemSpan.Start(), 0)};
        // Adding B to `{A, C}` puts `B, ` before C. Adding D reaches this line and puts `, D`
        // right after C, ahead of a trailing comma if there is one.
        return TextReplacement{u", " + itemText, Span(existing.GroupItems.back().ItemSpan.End(), 0)};
    }
    // Two single imports merge only if they have the same kind and the same non-empty namespace.
    // `A\Foo` and `A\B\Bar` stay apart because their part counts differ.
    if ((flags & UseSortFlags::MergeIntoGroup) == 0 || prefix.empty() || prefix.size() != parts.size() ||
        !existing.BaseNameSpan.IsValid() || existing.Kind != added.Kind)
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!(prefix[i] == parts[i]))
            return std::nullopt;
    std::u16string own(existing.Name.Name().View());
    if (existing.Alias)
        own.append(u" as ").append(existing.Alias->View());
    const std::u16string addedBase(added.Name.Name().View());
    const bool addedFirst = Compare(added.Name, existing.Name, flags) < 0;
    // Only the base name and its alias are replaced. Adding `A\Bar` to `use A\Foo as F;` under
    // alphabetic order turns `Foo as F` into `{Bar, Foo as F}`, and the `use A\` in front stays as
    // written.
    const Span replaced = Span::FromBounds(existing.BaseNameSpan.Start(), existing.AliasSpan.IsValid()
                                                                              ? existing.AliasSpan.End()
                                                                              : existing.BaseNameSpan.End());
    return TextReplacement{u"{" + (addedFirst ? addedBase + u", " + own : own + u", " + addedBase) + u"}", replaced};
}

InsertUseCodeAction::Placement InsertUseCodeAction::Place(TokensBuffer* tokens, int32_t position) const {
    Placement placement;
    if (!tokens)
        return placement;
    const TokenView view(*tokens);
    const std::vector<UseData> uses = Scan(view, *tokens, position);
    const int32_t order = KeywordOrder(use_.Kind);
    // Imported already only by the very name, under its own base name and
    // kind: the sort order says where a statement goes, never whether.
    for (const UseData& use : uses) {
        // Every statement is checked before any place is chosen. The loop further down returns at
        // the first fit, which could come before a later statement that already imports the name.
        bool imported = !use.IsGroup && KeywordOrder(use.Kind) == order && SameName(use.Name, use_.Name) &&
                        KeepsBaseName(use.Alias, use.Name.Name());
        for (const UseGroupItem& item : use.GroupItems)
            imported = imported || (KeywordOrder(item.Kind.empty() ? use.Kind : item.Kind) == order &&
                                    SameName(InGroup(use, item), use_.Name) && KeepsBaseName(item.Alias, item.Name.Name()));
        if (imported) {
            placement.What = Placement::Where::AlreadyImported;
            return placement;
        }
    }
    const std::u16string text = StatementText();
    const UseData* lastOfKind = nullptr;
    for (const UseData& use : uses) {
        // The first statement that can take the name or sorts after it ends the search, so a group
        // further down is not considered once an earlier statement sorts after the new one.
        if (std::optional<TextReplacement> grouped = TryAddToGroupUse(use, use_, flags_)) {
            placement.What = grouped->IsInvalid() ? Placement::Where::AlreadyImported : Placement::Where::Edit;
            placement.Edit = std::move(*grouped);
            return placement;
        }
        if (Order(use, use_, flags_) > 0) {
            placement.What = Placement::Where::Edit;
            // The new statement goes at the old one's `use` and so takes over the indentation
            // already there. The indentation in Comments is then written again for the old
            // statement, now on the next line.
            placement.Edit = TextReplacement{text + u"\n" + use_.Comments, Span(use.Span.Start(), 0)};
            return placement;
        }
        // Remembers the last statement of the same kind, for a name that sorts after all of them
        // or when no sort flag is set and names tie.
        if (KeywordOrder(use.Kind) == order)
            lastOfKind = &use;
    }
    if (lastOfKind) {
        placement.What = Placement::Where::AfterStatement;
        placement.Statement = lastOfKind->Span;
    }
    return placement;
}

TextReplacement InsertUseCodeAction::Apply(TokensBuffer* tokens, int32_t position) {
    const Placement placement = Place(tokens, position);
    switch (placement.What) {
    case Placement::Where::AlreadyImported:
        return TextReplacement::Invalid();
    case Placement::Where::Edit:
        return placement.Edit;
    case Placement::Where::AfterStatement:
        // The span includes a comment on the same line, so the new line goes after that comment
        // and does not split it from its statement.
        return {u"\n" + use_.Comments + StatementText(), Span(placement.Statement.End(), 0)};
    case Placement::Where::AtStart:
        break;
    }
    // Reached when no statement took the name, none sorts after it and none has its kind, which
    // includes a document without imports. The offset given to the constructor is used then.
    return {u"\n" + use_.Comments + StatementText(), Span(start_, 0)};
}

} // namespace quorvale::php::refactoring::codeactions

namespace quorvale::php::refactoring {

// Succeeds only if removal is asked for and the analysis finds something unused. On failure the
// caller gets a null action and an invalid span, as both outputs are reset first.
bool RefactoringFactory::TryGetRemoveUnusedUsesCodeAction(syntax::ast::GlobalCode* file, int32_t flags,
                                                          std::shared_ptr<codeactions::SortUsesCodeAction>& action,
                                                          syntax::Span& span) {
    action = nullptr;
    span = syntax::Span::Invalid();
    if (!file || (flags & codeactions::UseSortFlags::RemoveUnused) == 0)
        return false;
    nodes::validation::UnusedAliasAnalysis analysis;
    analysis.VisitGlobalCode(*file);
    const std::vector<syntax::Span>& unused = analysis.Result();
    if (unused.empty())
        return false;
    // Makes one span around all the unused imports without relying on their order: 40 to 55 and 10
    // to 20 give 10 to 55. Used imports in between are covered too, but the action itself goes by
    // the separate spans.
    int32_t start = unused.front().Start();
    int32_t end = unused.front().End();
    for (const syntax::Span& one : unused) {
        start = std::min(start, one.Start());
        end = std::max(end, one.End());
    }
    span = syntax::Span::FromBounds(start, end);
    // The action gets its own copy of the spans, since `unused` refers to the result of the local
    // analysis.
    action = std::make_shared<codeactions::SortUsesCodeAction>(flags, unused);
    return true;
}

} // namespace quorvale::php::refactoring
