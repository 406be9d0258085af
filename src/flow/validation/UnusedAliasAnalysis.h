// Finds the `use` statements and use items of a file whose alias nothing
// refers to, neither the code nor a doc comment.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/Name.h"
#include "syntax/TreeVisitor.h"
#include "text/Span.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class UseStatement;
}

namespace quorvale::php::nodes::validation {

/// Which items of one use statement were found used: one inline word, and
/// further words only for statements of 64 items or more.
class UseItemSet {
public:
    explicit UseItemSet(std::size_t count);
    void Set(std::size_t index);
    bool Test(std::size_t index) const noexcept;
    std::size_t Count() const noexcept { return count_; }

private:
    uint64_t first_ = 0;
    std::vector<uint64_t> more_;
    std::size_t count_;
};

class UnusedAliasAnalysis : public syntax::TreeVisitor {
public:
    /// Runs over the file; read `Result` afterwards.
    void VisitGlobalCode(syntax::ast::GlobalCode& x) override;

    /// The spans to report: a whole statement when none of its items is
    /// used, else each unused item, in source order.
    const std::vector<syntax::Span>& Result() const noexcept { return result_; }
    /// An item nothing refers to.
    struct UnusedItem {
        syntax::AliasKind Kind;
        syntax::Name Alias;
        syntax::Span Span;
    };
    /// Every unused item, also those of a statement reported whole.
    const std::vector<UnusedItem>& UnusedItems() const noexcept { return unusedItems_; }
    /// The items found used by doc comments alone, by their spans.
    const std::vector<syntax::Span>& UsedInDocOnly() const noexcept { return docOnly_; }

    void VisitUseStatement(syntax::ast::UseStatement& x) override;
    void VisitClassTypeRef(syntax::ast::ClassTypeRef& x) override;
    void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override;
    void VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) override;
    void VisitPHPDocBlock(syntax::PHPDocBlock& x) override;

    /// A type name a doc comment mentions.
    void UseDocTypeName(std::u16string_view name);

private:
    struct Item {
        syntax::AliasKind Kind;
        syntax::Name Alias;
        syntax::Span Span;
    };
    struct Use {
        const syntax::ast::UseStatement* Statement;
        std::vector<Item> Items;
        UseItemSet Used;
        UseItemSet UsedInCode;
    };

    void UseQualifiedName(const syntax::QualifiedName& name, syntax::AliasKind kind);
    void UseAlias(syntax::AliasKind kind, const syntax::Name& name);
    void ParseDocTypes(std::u16string_view text);

    std::vector<Use> uses_;
    std::vector<syntax::Span> result_;
    std::vector<syntax::Span> docOnly_;
    std::vector<UnusedItem> unusedItems_;
    bool inDoc_ = false;
};

} // namespace quorvale::php::nodes::validation
