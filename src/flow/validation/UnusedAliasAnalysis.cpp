/*
 * Walks a syntax tree, records the items of its use statements and marks those whose alias is
 * named by a class reference, a function call, a constant or a doc comment. A name can mark only
 * statements already recorded, so the walk has to meet a use statement before the names that rely
 * on it. Two bit sets per statement keep uses in code apart from uses overall, with inDoc_ telling
 * which kind is under way. VisitGlobalCode turns the bit sets into the result lists once the walk
 * is over, so the lists are complete only after it returns.
 */
#include "flow/validation/UnusedAliasAnalysis.h"

#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "types/PHPDoc.h"

#include <algorithm>

namespace quorvale::php::nodes::validation {

namespace {

using syntax::AliasKind;

/// Hands every type name of a doc type expression to the analysis.
class DocTypeNames final : public doccomments::DefaultTypeNameFactory<int, UnusedAliasAnalysis*> {
public:
    // The factory keeps no state, since the analysis arrives as the context argument; one instance
    // can therefore serve all analyses.
    static const DocTypeNames& Instance() {
        static const DocTypeNames instance;
        return instance;
    }
    int Type(UnusedAliasAnalysis* analysis, syntax::Span, std::u16string_view name,
             doccomments::TypeNameArray<int>) const override {
        analysis->UseDocTypeName(name);
        return 0;
    }
};

} // namespace

UseItemSet::UseItemSet(std::size_t count) : count_(count) {
    // Counts the words needed beyond first_: 64 items need none, 65 to 128 need one, 129 need two.
    if (count > 64)
        more_.resize((count - 1) / 64);
}

void UseItemSet::Set(std::size_t index) {
    // Index 70 lands in more_[0] at bit 6. From 64 upwards an index not below count_ is ignored,
    // which keeps the access inside more_.
    if (index < 64)
        first_ |= uint64_t{1} << index;
    else if (index < count_)
        more_[index / 64 - 1] |= uint64_t{1} << (index % 64);
}

bool UseItemSet::Test(std::size_t index) const noexcept {
    if (index < 64)
        return (first_ & (uint64_t{1} << index)) != 0;
    if (index >= count_)
        return false;
    return (more_[index / 64 - 1] & (uint64_t{1} << (index % 64))) != 0;
}

void UnusedAliasAnalysis::VisitGlobalCode(syntax::ast::GlobalCode& x) {
    // Results of an earlier run must go first; uses_ also holds pointers into the tree of that
    // run.
    uses_.clear();
    result_.clear();
    docOnly_.clear();
    unusedItems_.clear();
    syntax::TreeVisitor::VisitGlobalCode(x);
    for (const Use& use : uses_) {
        std::size_t used = 0;
        for (std::size_t i = 0; i < use.Items.size(); ++i) {
            if (use.Used.Test(i)) {
                ++used;
                if (!use.UsedInCode.Test(i))
                    docOnly_.push_back(use.Items[i].Span);
            }
        }
        // A statement without items leaves here too, as 0 equals 0, and is not reported.
        if (used == use.Items.size())
            continue;
        for (std::size_t i = 0; i < use.Items.size(); ++i)
            if (!use.Used.Test(i))
                unusedItems_.push_back(UnusedItem{use.Items[i].Kind, use.Items[i].Alias, use.Items[i].Span});
        // With three items and none used, the statement's span is reported once; with one used,
        // the spans of the other two are.
        if (used == 0) {
            result_.push_back(use.Statement->Span());
            continue;
        }
        for (std::size_t i = 0; i < use.Items.size(); ++i)
            if (!use.Used.Test(i))
                result_.push_back(use.Items[i].Span);
    }
}

// Items of a group take the kind of the whole statement. The base visitor is not called, so names
// inside the statement do not count as uses.
void UnusedAliasAnalysis::VisitUseStatement(syntax::ast::UseStatement& x) {
    std::vector<Item> items;
    auto add = [&](const syntax::ast::SimpleUse& simple) {
        items.push_back(Item{x.Kind(), simple.Alias().Name(), simple.Span()});
    };
    for (const syntax::ast::UseBase* use : x.Uses()) {
        if (auto* simple = dynamic_cast<const syntax::ast::SimpleUse*>(use))
            add(*simple);
        else if (auto* group = dynamic_cast<const syntax::ast::GroupUse*>(use))
            for (const syntax::ast::SimpleUse* inner : group->Uses())
                if (inner)
                    add(*inner);
    }
    // Taken before the move, because items has given up its elements by the time the two bit sets
    // are built.
    const std::size_t count = items.size();
    uses_.push_back(Use{&x, std::move(items), UseItemSet(count), UseItemSet(count)});
}

// Kind and alias must both match, so a function alias is not marked by a class of the same name.
// The search goes on after a match and marks all items that fit.
void UnusedAliasAnalysis::UseAlias(AliasKind kind, const syntax::Name& name) {
    for (Use& use : uses_)
        for (std::size_t i = 0; i < use.Items.size(); ++i)
            if (use.Items[i].Kind == kind && use.Items[i].Alias == name) {
                use.Used.Set(i);
                if (!inDoc_)
                    use.UsedInCode.Set(i);
            }
}

// For a function call, foo() looks for the function alias foo, while A\foo() looks for the type
// alias A.
void UnusedAliasAnalysis::UseQualifiedName(const syntax::QualifiedName& name, AliasKind kind) {
    if (name.IsFullyQualifiedName())
        return;
    // A qualified name stands for its first part, which only a type alias (a
    // namespace or class) can give.
    if (!name.Namespaces().empty())
        UseAlias(AliasKind::Type, name.Namespaces().front());
    else
        UseAlias(kind, name.Name());
}

void UnusedAliasAnalysis::VisitClassTypeRef(syntax::ast::ClassTypeRef& x) {
    UseQualifiedName(x.ClassName(), AliasKind::Type);
    syntax::TreeVisitor::VisitClassTypeRef(x);
}

void UnusedAliasAnalysis::VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) {
    UseQualifiedName(x.FullName().UntranslatedName(), AliasKind::Function);
    syntax::TreeVisitor::VisitDirectFcnCall(x);
}

void UnusedAliasAnalysis::VisitGlobalConstUse(syntax::ast::GlobalConstUse& x) {
    UseQualifiedName(x.FullName().UntranslatedName(), AliasKind::Constant);
    syntax::TreeVisitor::VisitGlobalConstUse(x);
}

// The blanks have to go before the tests below, which look at the first character and at the whole
// name. " ORM\Column " is trimmed, passes the tests and marks the type alias ORM.
void UnusedAliasAnalysis::UseDocTypeName(std::u16string_view name) {
    while (!name.empty() && (name.front() == u' ' || name.front() == u'\t'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == u' ' || name.back() == u'\t'))
        name.remove_suffix(1);
    if (name.empty() || name.front() == u'\\')
        return;
    // Numeric literal types and names with "-" or "." (class-string,
    // non-empty-array, file names) are never aliases.
    if ((name.front() >= u'0' && name.front() <= u'9') || name.find_first_of(u"-.") != std::u16string_view::npos)
        return;
    if (controlflow::PHPDoc::IsKnownType(name))
        return;
    UseQualifiedName(syntax::QualifiedName::Parse(name, false), AliasKind::Type);
}

void UnusedAliasAnalysis::ParseDocTypes(std::u16string_view text) {
    if (text.empty())
        return;
    // The parsed value is dropped; what counts is that the parser calls DocTypeNames::Type, which
    // leads back to UseDocTypeName.
    int result = 0;
    doccomments::TypeNameParserMethods<int, UnusedAliasAnalysis*>::Parse(text, &DocTypeNames::Instance(), this, result);
}

void UnusedAliasAnalysis::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    // The old value is put back at the end, so code visited after the block counts as code again.
    const bool wasInDoc = inDoc_;
    inDoc_ = true;
    for (const auto* entry = x.Entries(); entry; entry = entry->Next()) {
        if (auto* method = dynamic_cast<const doccomments::MethodTag*>(entry)) {
            ParseDocTypes(method->TypeName().View());
            // Types of the parameters come back through VisitClassTypeRef and, with inDoc_ set,
            // count as doc uses.
            if (method->Parameters())
                for (syntax::ast::FormalParam* parameter : *method->Parameters())
                    VisitElement(parameter);
            // The tag's own name can also be an alias used as an annotation.
            UseAlias(AliasKind::Type, syntax::Name(u"method"));
        } else if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(entry)) {
            ParseDocTypes(import->ImportedFrom().View());
        } else if (auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(entry)) {
            ParseDocTypes(typed->TypeName().View());
        } else if (auto* tag = dynamic_cast<const doccomments::UnknownTag*>(entry)) {
            // An annotation: "@ORM\Column" names the alias ORM.
            ParseDocTypes(tag->Name().View());
        } else if (auto* common = dynamic_cast<const doccomments::CommonTag*>(entry);
                   common && common->Name().View() == u"test") {
            UseAlias(AliasKind::Type, syntax::Name(u"test"));
        }
    }
    inDoc_ = wasInDoc;
}

} // namespace quorvale::php::nodes::validation
