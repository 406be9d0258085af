// The block of `use` statements at the head of a file or namespace, read from
// the document's tokens (so it works while the file is being typed): sorted
// and cleaned as a whole, or given one new import.
#pragma once

#include "refactoring/codeactions/ICodeAction.h"
#include "syntax/AliasKind.h"
#include "syntax/Name.h"
#include "syntax/QualifiedName.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::refactoring::codeactions {

/// The ordering flags the callers build from their settings.
struct UseSortFlags {
    UseSortFlags() = delete;
    static constexpr int32_t Alphabetic = 1;
    /// By the length of the written name, when `Alphabetic` is clear.
    static constexpr int32_t ByLength = 2;
    static constexpr int32_t CaseSensitive = 4;
    static constexpr int32_t RemoveUnused = 8;
    /// An empty line between the class, function and constant uses.
    static constexpr int32_t SeparateKinds = 16;
    /// An import joins a use of the same namespace as a group use.
    static constexpr int32_t MergeIntoGroup = 32;
};

/// One item of a group use (`use A\{B, function c as d};`).
struct UseGroupItem {
    /// "function", "const" or empty.
    std::u16string Kind;
    syntax::QualifiedName Name;
    syntax::Span ItemSpan = syntax::Span::Invalid();
    std::optional<syntax::Name> Alias;
};

/// One use statement of the block.
struct UseData {
    /// The comments before `use`, trimmed (the indentation of a statement
    /// being inserted).
    std::u16string Comments;
    /// "function", "const" (as written) or empty for a class use.
    std::u16string Kind;
    /// The items of a group use; empty otherwise.
    std::vector<UseGroupItem> GroupItems;
    bool IsGroup = false;
    /// From `use` to the ";", and over comments that follow on its line.
    syntax::Span Span = syntax::Span::Invalid();
    /// A group's common prefix.
    syntax::QualifiedName Name;
    syntax::Span NameSpan = syntax::Span::Invalid();
    /// The last identifier of the written name.
    syntax::Span BaseNameSpan = syntax::Span::Invalid();
    syntax::Span AliasSpan = syntax::Span::Invalid();
    std::optional<syntax::Name> Alias;
};

class SortUsesCodeAction : public ICodeAction {
public:
    /// A non-empty `unused` list sets `UseSortFlags::RemoveUnused`.
    explicit SortUsesCodeAction(int32_t flags, std::vector<syntax::Span> unused = {});

    const std::u16string& Title() const override { return title_; }
    const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const override;
    /// The callers place these actions themselves.
    syntax::Span AppliableSpan() const override { return syntax::Span::Invalid(); }
    /// The block at or right before `position` written anew; an empty
    /// replacement at offset 0 when there is none (or no tokens).
    TextReplacement Apply(codesense::parser::TokensBuffer* tokens, int32_t position) override;

    int32_t Flags() const noexcept { return flags_; }

    /// The block around `position`, in source order; empty when there is none.
    static std::vector<UseData> ScanUses(codesense::parser::TokensBuffer& tokens, int32_t position);
    /// The order of two names under `flags`: negative, 0 or positive.
    static int32_t Compare(const syntax::QualifiedName& a, const syntax::QualifiedName& b, int32_t flags);
    /// Class uses 1, "function" 2, "const" 3 (either in any letter case), else 4.
    static int32_t KeywordOrder(std::u16string_view kind);
    /// Both names have the same parts, ignoring letter case (the fully
    /// qualified flag is not part of a use's name).
    static bool SameName(const syntax::QualifiedName& a, const syntax::QualifiedName& b);

protected:
    SortUsesCodeAction(int32_t flags, std::u16string title);

    int32_t flags_;

private:
    std::vector<syntax::Span> unused_;
    std::u16string title_;
};

class InsertUseCodeAction final : public SortUsesCodeAction {
public:
    /// A negative `start` fails naming "start"; `start` is where the
    /// statement goes when no statement of the block places it.
    InsertUseCodeAction(std::u16string indentation, int32_t start, syntax::QualifiedName name,
                        syntax::AliasKind aliasKind, int32_t flags);

    /// Where the new statement goes.
    struct Placement {
        enum class Where {
            /// The name is imported already: nothing to do.
            AlreadyImported,
            /// `Edit` is the replacement (before a statement, or into a group).
            Edit,
            /// After the statement at `Statement` (the last of its kind).
            AfterStatement,
            /// At the constructor's start offset.
            AtStart,
        };
        Where What = Where::AtStart;
        TextReplacement Edit = TextReplacement::Invalid();
        /// For `AfterStatement`: that statement.
        syntax::Span Statement = syntax::Span::Invalid();
    };
    Placement Place(codesense::parser::TokensBuffer* tokens, int32_t position) const;

    /// `TextReplacement::Invalid()` when the name is imported already.
    TextReplacement Apply(codesense::parser::TokensBuffer* tokens, int32_t position) override;

    /// "use ", the keyword and a space when there is one, the name, ";".
    std::u16string StatementText() const;

    /// The new statement added to `existing` as a group item: a replacement,
    /// `TextReplacement::Invalid()` when the group holds the name already,
    /// none when `existing` cannot take it.
    static std::optional<TextReplacement> TryAddToGroupUse(const UseData& existing, const UseData& added,
                                                           int32_t flags);

private:
    UseData use_;
    int32_t start_;
};

} // namespace quorvale::php::refactoring::codeactions
