// The element finder inside doc comments: variables of typed tags, class
// names in doc types, templates and aliases, `@see`, `@dataProvider`,
// conditional types, object shapes and `@method`.
#include "refactoring/visitors/FindNodeVisitor.h"

#include "nodes/AstHelpers.h"
#include "nodes/ProjectExtension.h"
#include "phpdoc/CommonTag.h"
#include "phpdoc/ITypeNameFactory.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "phpdoc/TypeVarDescTag.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "types/PHPDoc.h"
#include "types/TemplateTypeHelpers.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::refactoring::visitors {

using namespace syntax::ast;
using helpers::AstUtils;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

namespace {

// An invalid span passes through unmoved, so a missing position can't turn into one that looks
// real in the file. Span(4, 3) with offset 100 becomes Span(104, 3).
Span Shift(Span span, int32_t offset) {
    return span.IsValid() ? Span(span.Start() + offset, span.Length()) : span;
}

// Looks only at the first character after an optional minus: `-5` and `0x1F` count as numbers,
// while a lone `-` and `.5` do not.
bool IsNumber(std::u16string_view text) {
    if (text.empty())
        return false;
    const char16_t first = text[0] == u'-' && text.size() > 1 ? text[1] : text[0];
    return first >= u'0' && first <= u'9';
}

// `characters` is a set, not a prefix or suffix. The returned view points into the caller's text
// and must not outlive it.
std::u16string_view Trim(std::u16string_view text, std::u16string_view characters) {
    while (!text.empty() && characters.find(text.front()) != std::u16string_view::npos)
        text.remove_prefix(1);
    while (!text.empty() && characters.find(text.back()) != std::u16string_view::npos)
        text.remove_suffix(1);
    return text;
}

/// Owners that search their own doc comment: the walk skips those blocks.
bool SearchesOwnDocComment(const LangElement* owner) {
    // VisitPHPDocBlock relies on this list: an element kind named here has to pass its doc comment
    // to VisitPHPDoc itself, or the comment is not searched at all.
    return NodeCast<TypeDecl>(owner) || AstUtils::IsFunctionLike(owner) || NodeCast<FieldDeclList>(owner) ||
           NodeCast<ConstDeclList>(owner) || NodeCast<GlobalConstDeclList>(owner) || NodeCast<TraitsUse>(owner);
}

} // namespace

/// The type-expression parser's callbacks; spans arrive relative to the type
/// text, whose file offset is the argument.
class FindNodeVisitor::DocTypeFactory final : public doccomments::ITypeNameFactory<int, int32_t> {
public:
    // The finder is changed through this pointer even though the callbacks are const. The `int`
    // they return is a placeholder that carries nothing; a finding travels only through the
    // finder's result.
    explicit DocTypeFactory(FindNodeVisitor& owner) noexcept : owner_(&owner) {}

    int Type(int32_t offset, Span span, std::u16string_view name, doccomments::TypeNameArray<int>) const override {
        const Span file = Shift(span, offset);
        // The span has to be as long as the name, so text written differently from its parsed name
        // is left alone. Names with `-` or `.`, such as `non-empty-string`, can't be class names
        // and give no result.
        if (owner_->result_ || !owner_->IsIn(file) || span.Length() != static_cast<int32_t>(name.size()) ||
            name.find_first_of(u"-.") != std::u16string_view::npos)
            return 0;
        owner_->VisitTypeName(QualifiedName::Parse(name, false), file);
        return 0;
    }
    int Object(int32_t offset, Span,
               doccomments::TypeNameArray<doccomments::NameElementPair<int>> entries) const override {
        // Handles the keys of an object shape. Entries without a name or with a negative start
        // have nothing to point at and are skipped.
        for (const auto& entry : entries) {
            if (owner_->result_ || !entry.ElementName || entry.NameSpan.Start() < 0)
                continue;
            const Span file = Shift(entry.NameSpan, offset);
            if (owner_->IsIn(file))
                owner_->SetResult(file, std::u16string(Trim(*entry.ElementName, u"$'\" ")), NodeKind::Field,
                                  {QualifiedName::Object()});
        }
        return 0;
    }
    std::optional<bool> EvaluateCondition(int32_t offset,
                                          const doccomments::ConditionOperation<int>& condition) const override {
        // Only the subject of the condition is looked up here. The empty return value leaves the
        // condition undecided, since finding an element needs no evaluation.
        if (!owner_->result_)
            owner_->VisitIdentifier(condition.Subject, Shift(condition.SubjectSpan, offset));
        return std::nullopt;
    }
    int Literal(int32_t offset, Span span, std::u16string_view text) const override {
        if (text.empty() || text[0] == u'"' || text[0] == u'\'' || IsNumber(text))
            return 0;
        // Of a constant such as `Foo::BAR` only the class part is handed on: the separator is at
        // 3, so Type gets `Foo` with a span of length 3. A position on `BAR` therefore gives
        // nothing here.
        const std::size_t separator = text.find(u"::");
        if (separator == std::u16string_view::npos || separator == 0)
            return 0;
        return Type(offset, Span(span.Start(), static_cast<int32_t>(separator)), text.substr(0, separator), {});
    }

    // From here on the callbacks are required by the interface but find nothing themselves, so
    // they return the placeholder.
    int Callable(int32_t, Span, std::u16string_view, doccomments::TypeNameArray<doccomments::NameElementPair<int>>,
                 int) const override {
        return 0;
    }
    int Array(int32_t, Span, int) const override { return 0; }
    int StructuredArray(int32_t, Span, doccomments::TypeNameArray<doccomments::NameElementPair<int>>) const override {
        return 0;
    }
    int ConditionalReturn(int32_t, Span, const doccomments::ConditionOperation<int>&, std::optional<bool>, int,
                          int) const override {
        return 0;
    }
    int Nullable(int32_t, Span, int) const override { return 0; }
    int Union(int32_t, int, int) const override { return 0; }
    int Intersection(int32_t, int, int) const override { return 0; }
    int Enclosed(int32_t, Span, int, bool) const override { return 0; }
    int Negation(int32_t, Span, int) const override { return 0; }
    int TemplateType(int32_t, Span, int, int, std::u16string_view, Span) const override { return 0; }

private:
    // Not owned. The factory is a local of VisitTypeNames, built from the finder that runs it, so
    // it can't outlive the finder.
    FindNodeVisitor* owner_;
};

void FindNodeVisitor::VisitPHPDocBlock(syntax::PHPDocBlock& x) {
    if (result_)
        return;
    const LangElement* owner = x.ContainingElement();
    // The block is compared by address: only the element's own doc comment is skipped, while any
    // other block inside the same element is still searched.
    if (owner && SearchesOwnDocComment(owner) && syntax::PHPDocBlockHelper::GetPHPDoc(owner) == &x)
        return;
    // The enclosing routine becomes the owner, so a variable named in an inline comment is taken
    // as its local, or as a global when there is no routine.
    VisitPHPDoc(&x, CurrentRoutine());
}

// True means the position lies in this type text, not that something was found. Callers use it to
// stop trying the other parts of the tag.
bool FindNodeVisitor::VisitTypeNames(std::u16string_view text, Span span, const LangElement* owner) {
    if (text.empty() || !IsIn(span))
        return false;
    // Must be set before parsing, because VisitTypeName and VisitIdentifier look up template names
    // in this scope while the parser calls back.
    docScope_ = owner ? owner : Root();
    DocTypeFactory factory(*this);
    int parsed = 0;
    // The start of the span goes in as the parser's context argument and comes back as `offset` in
    // each callback, where Shift turns relative spans into file spans.
    doccomments::TypeNameParserMethods<int, int32_t>::Parse(text, &factory, span.Start(), parsed);
    return true;
}

// The order of the cases decides the meaning: constants, keyword types, `self`/`static`/`parent`,
// templates, and only then classes and their aliases. Each case returns, so a later one never
// overrides an earlier one.
void FindNodeVisitor::VisitTypeName(const QualifiedName& name, Span span) {
    if (result_)
        return;
    const std::u16string_view base = name.Name().View();
    // The constants come before the keyword types, which list them too.
    if (name.IsSimpleName() && !name.IsFullyQualifiedName() &&
        (NameUtils::EqualsIgnoringCase(base, u"null") || NameUtils::EqualsIgnoringCase(base, u"true") ||
         NameUtils::EqualsIgnoringCase(base, u"false"))) {
        SetResult(span, std::u16string(base), NodeKind::Constant);
        return;
    }
    if (name.IsSimpleName() && controlflow::PHPDoc::IsKnownType(base)) {
        SetResult(span, name.WithFullyQualified(true).ToString(), NodeKind::Type);
        return;
    }
    if (name.IsSimpleName() && !name.IsFullyQualifiedName()) {
        if (name.IsSelfClassName() || name.IsStaticClassName() || name.IsParentClassName()) {
            // The class itself is the element; the word is no name of it.
            const QualifiedName resolved = ToFullName(name);
            // A word that resolves to nothing but itself gives no result. The return below applies
            // either way, so these words never reach the template or alias lookup.
            if (!NameUtils::NamesEqual(resolved, name))
                SetResult(Span::Invalid(), resolved.ToString(), NodeKind::Type);
            return;
        }
        controlflow::typeref::TemplateTypeHelpers::Entry entry;
        // Templates come before the `use` lookup, so a template `T` hides a class or alias of the
        // same name. The result is scoped to the element that declares the template.
        if (controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(docScope_, base, entry)) {
            SetResult(span, std::u16string(base), NodeKind::Type | NodeKind::IsTemplateTypeName, {},
                      entry.Owner ? entry.Owner : Root());
            return;
        }
    }
    QualifiedName translated = name;
    // A fully qualified name is not subject to `use` statements, so it stays as written.
    if (!name.IsFullyQualifiedName())
        NameUtils::TryTranslateAlias(&NamingContext(), name, syntax::AliasKind::Type, translated);
    // With `use App\Model as M`, the name `M` translates to a base of `Model`; the two differ, so
    // the alias itself is the element, limited to the namespace or file. With plain `use
    // App\Model` the bases agree and the class is reported below. Setting `resolveAliases_` leads
    // to the class in both cases.
    if (!resolveAliases_ && !NameUtils::EqualsIgnoringCase(translated.Name().View(), base)) {
        SetResult(span, name.ToString(), NodeKind::Type | NodeKind::IsAlias, {},
                  CurrentNamespace() ? static_cast<const LangElement*>(CurrentNamespace()) : Root());
        return;
    }
    SetResult(span, translated.ToString(), NodeKind::Type);
}

void FindNodeVisitor::VisitIdentifier(std::u16string_view text, Span span) {
    if (result_ || text.empty() || !IsIn(span))
        return;
    if (text.front() == u'$') {
        // The scope of the doc comment wins if it is a function, since a comment above a function
        // is outside its body. With neither that nor a current routine, the variable is not
        // reported.
        const LangElement* scope = AstUtils::IsFunctionLike(docScope_) ? docScope_ : CurrentRoutine();
        // The name drops the `$` but the span still covers it.
        if (scope)
            SetResult(span, std::u16string(text.substr(1)), NodeKind::LocalVariable, {}, scope);
        return;
    }
    controlflow::typeref::TemplateTypeHelpers::Entry entry;
    if (controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(docScope_, text, entry)) {
        SetResult(span, std::u16string(text), NodeKind::Type, {}, entry.Owner ? entry.Owner : Root());
        return;
    }
    SetResult(span, std::u16string(text), NodeKind::Constant, {}, Root());
}

// Works in two passes over the tags: the first handles the general tags, the second only
// `@method`, and only for the doc comment of a type. Within a tag the position is tested part by
// part, and the first hit ends the search.
void FindNodeVisitor::VisitPHPDoc(php::ast::docblock::IDocBlock* doc, const LangElement* owner) {
    if (result_ || !doc)
        return;
    auto* block = dynamic_cast<const LangElement*>(doc);
    if (!block || !IsIn(block->Span()))
        return;
    auto* ownerType = NodeCast<TypeDecl>(owner);
    for (const auto* entry = doc->GetEntries(); entry && !result_; entry = entry->Next()) {
        auto* tag = dynamic_cast<const doccomments::CommonTag*>(entry);
        if (!tag)
            continue;
        if (auto* alias = dynamic_cast<const doccomments::TypeAliasTag*>(tag)) {
            const syntax::NameRef identifier = alias->Identifier();
            // This test serves imports too, because they are handled inside this branch: the local
            // name is declared here, so its scope is the owner of the comment.
            if (IsIn(identifier.Span())) {
                SetResult(identifier.Span(), std::u16string(identifier.Name().View()),
                          NodeKind::Type | NodeKind::IsTemplateTypeName, {}, owner ? owner : Root());
                return;
            }
            if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(tag)) {
                // The position is on the class after `from`. It has been dealt with, so the
                // imported name needs no test.
                if (VisitTypeNames(import->ImportedFrom().View(), import->ImportedFromSpan(), owner))
                    continue;
                if (!IsIn(import->ImportedTypeSpan()))
                    continue;
                QualifiedName from = QualifiedName::Parse(import->ImportedFrom().View(), false);
                // The class is written relative to this file's `use` statements and has to be
                // translated before the tables are asked for it.
                NameUtils::TryTranslateAlias(&NamingContext(), from, syntax::AliasKind::Type, from);
                std::shared_ptr<const nodes::tables::ITables> tables = Tables();
                auto declaration = tables ? tables->GetClass(from) : nullptr;
                // Missing tables and an unknown class end the same way: a log entry if there is a
                // logger, and no result.
                if (!declaration) {
                    if (auto logger = Logger())
                        logger->Log(false, u"Refactoring: '" + from.ToString() + u"' class could not be found.");
                    return;
                }
                const nodes::ITypeNode* node = declaration->AsTypeNode();
                const nodes::INodeWithElement* withElement = node ? node->AsNodeWithElement() : nullptr;
                // The imported type is declared in the other class, so that class's element
                // becomes the scope instead of the owner of this comment. A class known without a
                // syntax element gives no result.
                if (const LangElement* source = withElement ? withElement->Element() : nullptr)
                    SetResult(import->ImportedTypeSpan(), std::u16string(import->ImportedType().View()),
                              NodeKind::Type | NodeKind::IsTemplateTypeName, {}, source);
                return;
            }
            VisitTypeNames(alias->TypeName().View(), alias->TypeNameSpan(), owner);
            continue;
        }
        if (auto* trace = dynamic_cast<const doccomments::TraceTag*>(tag)) {
            // The traced expression hangs below the comment, so scopes resolve from there.
            if (Expression* expression = trace->Expression(); expression && IsIn(expression->Span())) {
                expression->SetContainingElement(const_cast<LangElement*>(block));
                VisitElement(expression);
            }
            continue;
        }
        if (auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(tag)) {
            const Span variable = typed->VariableNameSpan();
            if (typed->HasVariable() && IsIn(variable)) {
                std::u16string name(typed->VariableName().View());
                // Tested before the owner, because `@global $x` above a function names the global
                // variable and not a local one.
                if (dynamic_cast<const doccomments::GlobalTag*>(tag)) {
                    SetResult(variable, std::move(name), NodeKind::GlobalVariable);
                } else if (ownerType) {
                    // In the comment of a type only property tags name a member. Other tags with a
                    // variable set nothing, and the return below still ends the search.
                    if (dynamic_cast<const doccomments::PropertyTag*>(tag))
                        SetResult(variable, std::move(name), NodeKind::Field, {ownerType->QualifiedName()}, ownerType);
                } else if (CurrentType() && AstUtils::IsFunctionLike(owner) &&
                           dynamic_cast<const doccomments::ParamTag*>(tag) &&
                           AstUtils::IndexOfConstructorProperty(owner, name) >= 0) {
                    SetResult(variable, std::move(name), NodeKind::Field, OwnClass());
                } else if (owner) {
                    SetResult(variable, std::move(name), NodeKind::LocalVariable, {}, owner);
                } else {
                    SetResult(variable, std::move(name), NodeKind::GlobalVariable);
                }
                return;
            }
            VisitTypeNames(typed->TypeName().View(), typed->TypeNameSpan(), owner);
            continue;
        }
        if (auto* provider = dynamic_cast<const doccomments::DataProviderTag*>(tag)) {
            const syntax::NameRef method = provider->FunctionName();
            const TypeDecl* type = LookupContainingElement<TypeDecl>(owner);
            // Only a bare method name is accepted, because the enclosing type is given as its
            // owner; `Other::rows` would be tied to the wrong class.
            if (type && IsIn(method.Span()) && method.Name().View().find(u':') == std::u16string_view::npos) {
                SetResult(method.Span(), std::u16string(method.Name().View()), NodeKind::Method,
                          {type->QualifiedName()});
                return;
            }
            continue;
        }
        if (auto* see = dynamic_cast<const doccomments::SeeTag*>(tag)) {
            if (!IsIn(see->Span()))
                continue;
            syntax::QualifiedNameRef classRef, memberRef;
            int32_t propertyStart = -1;
            std::u16string property;
            if (!NameUtils::ResolveSymbolName(*see, classRef, memberRef, propertyStart, property))
                continue;
            if (classRef.HasValue() && IsIn(classRef.Span())) {
                const QualifiedName& name = classRef.QualifiedName();
                // A bare word in `@see` can be a method or a class. If the current type has a
                // method of that name, the method wins; otherwise the word is read as a type name.
                if (CurrentType() && name.IsSimpleName() && !memberRef.HasValue() && propertyStart < 0 &&
                    nodes::AstHelpers::LookupMethod(CurrentType(), name.Name().View())) {
                    SetResult(classRef.Span(), std::u16string(name.Name().View()), NodeKind::Method, OwnClass());
                    return;
                }
                VisitTypeName(name, classRef.Span());
                return;
            }
            NameList owners;
            // Without a class part the owner list stays empty.
            if (classRef.HasValue()) {
                QualifiedName full = ToFullName(classRef.QualifiedName());
                if (!full.IsFullyQualifiedName())
                    NameUtils::TryTranslateAlias(&NamingContext(), full, syntax::AliasKind::Type, full);
                owners.push_back(std::move(full));
            }
            if (memberRef.HasValue() && IsIn(memberRef.Span())) {
                // `Foo::bar` doesn't tell a method from a constant here, so both kinds are set. A
                // member without a class can only be a function.
                SetResult(memberRef.Span(), memberRef.QualifiedName().ToString(),
                          classRef.HasValue() ? NodeKind::Method | NodeKind::ClassConstant : NodeKind::Function,
                          std::move(owners));
                return;
            }
            // One character longer than the name to cover the `$`: `id` starting at 40 gives a
            // length of 3. A start of -1 means there is no property, and the test below rejects
            // it.
            const Span propertySpan(propertyStart, static_cast<int32_t>(property.size()) + 1);
            if (propertyStart >= 0 && IsIn(propertySpan)) {
                SetResult(propertySpan, std::move(property), NodeKind::Field, std::move(owners));
                return;
            }
            continue;
        }
    }
    if (result_ || !ownerType)
        return;
    // Reached only if the first pass found nothing, and only for a type, since the methods
    // declared by the tag need it as their owner.
    for (const auto* entry = doc->GetEntries(); entry && !result_; entry = entry->Next()) {
        auto* method = dynamic_cast<const doccomments::MethodTag*>(entry);
        if (!method || !IsIn(method->Span()))
            continue;
        if (IsIn(method->MethodNameSpan())) {
            SetResult(method->MethodNameSpan(), std::u16string(method->MethodName().View()), NodeKind::Method,
                      {ownerType->QualifiedName()});
            return;
        }
        if (VisitTypeNames(method->TypeName().View(), method->TypeNameSpan(), owner))
            continue;
        // Parameter types are real syntax elements, not text, so they go through the normal walk
        // instead of the type parser.
        if (method->Parameters())
            for (FormalParam* parameter : *method->Parameters())
                if (parameter && !result_)
                    VisitElement(parameter->TypeHint());
    }
}

} // namespace quorvale::php::refactoring::visitors
