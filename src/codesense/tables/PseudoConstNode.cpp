/*
 * Works out what PHP's magic constants and `::class` stand for at the caret, and writes the
 * results as PHP source. `TryGetValue` answers with a flag and a value: false means unknown, while
 * true with an empty variant means a known null. In both classes `KnownValue` passes that pair to
 * the shared `ValueText`, which keeps the two cases apart. Values are computed again on each call;
 * only fixed words such as NULL and TRUE are shared.
 */
#include "codesense/tables/PseudoConstNode.h"

#include "syntax/NamingContext.h"
#include "syntax/SourceUnit.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/PathUtils.h"
#include "types/TypeRefContext.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <cstdio>
#include <string>

namespace quorvale::php::codesense::tables {

namespace {

// Indexed by the numeric value of `Kinds`, so the order here must follow that enum; swapping two
// entries would swap the names of two constants.
constexpr std::u16string_view Names[] = {u"__LINE__",     u"__FILE__",      u"__CLASS__",
                                         u"__TRAIT__",    u"__FUNCTION__",  u"__METHOD__",
                                         u"__PROPERTY__", u"__NAMESPACE__", u"__DIR__"};

std::u16string_view NameOf(PseudoConstNode::Kinds kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A kind beyond the table gets an empty name instead of a read past the end.
    return index < std::size(Names) ? Names[index] : std::u16string_view();
}

/// Single-quoted PHP: a backslash needs escaping only before a quote, a
/// backslash or the closing quote, so names keep their plain look.
std::u16string QuoteValue(std::u16string_view text) {
    std::u16string quoted(u"'");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // `App\User` passes unchanged, while a backslash at the very end is doubled, or it would
        // escape the closing quote. Two backslashes before a letter come out as three: the first
        // is doubled, the second stays single, and PHP reads them back as two.
        if (c == u'\'')
            quoted += u'\\';
        else if (c == u'\\' && (i + 1 == text.size() || text[i + 1] == u'\\' || text[i + 1] == u'\''))
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'\'';
    return quoted;
}

// Built once: immortal strings are never freed.
const text::SharedString& NullText() {
    static const text::SharedString text = text::SharedString::MakeImmortal(u"NULL");
    return text;
}
const text::SharedString& BoolText(bool value) {
    static const text::SharedString yes = text::SharedString::MakeImmortal(u"TRUE");
    static const text::SharedString no = text::SharedString::MakeImmortal(u"FALSE");
    return value ? yes : no;
}
const text::SharedString& IntText() {
    static const text::SharedString text = text::SharedString::MakeImmortal(u"int");
    return text;
}
const text::SharedString& StringText() {
    static const text::SharedString text = text::SharedString::MakeImmortal(u"string");
    return text;
}

} // namespace

// The summary tables are held by a bare pointer and must outlive the node.
PseudoConstNode::PseudoConstNode(const nodes::tables::ISummaryTables* summaries, Kinds kind, CaretContext context)
    : summaries_(summaries), kind_(kind), context_(std::move(context)), qualifiedName_(syntax::Name(NameOf(kind))) {}

text::SharedString PseudoConstNode::Name() const {
    return qualifiedName_.Name().Value();
}

text::SharedString PseudoConstNode::Summary() const {
    return summaries_ ? summaries_->GetPseudoConstantSummary(static_cast<int32_t>(kind_)) : text::SharedString();
}

nodes::typeref::TypeRefMask PseudoConstNode::GetType(nodes::typeref::TypeRefContext& table,
                                                     const nodes::typeref::ICallSiteContext*) const {
    // The type does not depend on the caret: even a constant whose value is null there counts as a
    // string. `KnownType` makes the same split and must be changed together with this.
    return kind_ == Kinds::Line ? table.GetIntTypeMask() : table.GetStringTypeMask();
}

text::SharedString PseudoConstNode::KnownType() const {
    return kind_ == Kinds::Line ? IntText() : StringText();
}

// Draws on three parts of the caret context: the routine element for file, function, method and
// property, the type declaration for class and trait, and the naming context for the namespace.
bool PseudoConstNode::TryGetValue(nodes::tables::ConstantValue& value) const {
    namespace ast = syntax::ast;
    // Cleared first because the function, method and namespace cases return true without assigning
    // when they find nothing; a value left over from the caller would otherwise pass for the
    // answer.
    value = std::monostate();
    const parser::CodeSenseContext& ctx = context_.Context;
    const ast::LangElement* element = ctx.RoutineElement();
    // The attributes are a set of flags, so only the trait bit is tested. With no type declaration
    // this is false, which also makes the later use of `TypeDecl` under `inTrait` valid.
    const bool inTrait = ctx.TypeDecl && (static_cast<int32_t>(ctx.TypeDecl->MemberAttributes()) &
                                          static_cast<int32_t>(syntax::PhpMemberAttributes::Trait)) != 0;
    // An element that is neither a function nor a method declaration, or no element at all, gives
    // no name, and the function case then reports null.
    auto routineName = [&]() -> std::optional<std::u16string> {
        if (auto* function = dynamic_cast<const ast::FunctionDecl*>(element))
            return std::u16string(function->Name().Name().View());
        if (auto* method = dynamic_cast<const ast::MethodDecl*>(element))
            return std::u16string(method->Name().View());
        return std::nullopt;
    };
    switch (kind_) {
    case Kinds::Line:
        return false;
    case Kinds::File:
    case Kinds::Dir: {
        // The file is reached through the routine element, so without one the path is unknown even
        // if the caret has a type or a namespace.
        const syntax::SourceUnit* unit = element ? element->ContainingSourceUnit() : nullptr;
        if (!unit)
            return false;
        // The scheme is cut off before the directory is taken, so both constants start from the
        // same trimmed path.
        std::u16string path = controlflow::PathUtils::TrimFileScheme(unit->FilePath());
        if (kind_ == Kinds::Dir)
            path = std::u16string(controlflow::PathUtils::GetDirectoryName(path));
        value = std::move(path);
        return true;
    }
    case Kinds::Class:
        if (!ctx.TypeDecl || inTrait)
            return false;
        value = ctx.TypeDecl->QualifiedName().ToString();
        return true;
    case Kinds::Trait:
        // Known in every case, unlike the class constant: outside a trait it is an empty string,
        // not null, and is written as two quotes.
        value = inTrait ? ctx.TypeDecl->QualifiedName().ToString() : std::u16string();
        return true;
    case Kinds::Function:
        if (std::optional<std::u16string> name = routineName())
            value = std::move(*name);
        return true;
    case Kinds::Method:
        // Method `bar` of type `Foo` gives `Foo::bar`; a plain function leaves null. The cast also
        // guards the dereference, since `routineName` has a name for any method declaration.
        if (dynamic_cast<const ast::MethodDecl*>(element) && ctx.TypeDecl)
            value = ctx.TypeDecl->QualifiedName().ToString() + u"::" + *routineName();
        return true;
    case Kinds::Property: {
        if (!dynamic_cast<const ast::PropertyHookDecl*>(element))
            return false;
        std::optional<syntax::VariableNameRef> name;
        ast::TypeRef* type = nullptr;
        if (!syntax::SyntaxFacts::TryGetPropertyDesc(element, name, type) || !name)
            return false;
        value = std::u16string(name->Name().View());
        return true;
    }
    case Kinds::Namespace:
        // With no current namespace the value stays null and still counts as known.
        if (ctx.Naming && ctx.Naming->CurrentNamespace())
            value = ctx.Naming->CurrentNamespace()->NamespacePhpName();
        return true;
    }
    return false;
}

// An unknown value gives a default string, which callers can tell from the text NULL written for a
// known null.
text::SharedString PseudoConstNode::ValueText(bool known, const nodes::tables::ConstantValue& value) {
    if (!known)
        return {};
    if (std::holds_alternative<std::monostate>(value))
        return NullText();
    if (const auto* text = std::get_if<std::u16string>(&value))
        return text::SharedString::Make(QuoteValue(*text));
    if (const auto* number = std::get_if<int64_t>(&value)) {
        const std::string digits = std::to_string(*number);
        // Digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit.
        return text::SharedString::Make(std::u16string(digits.begin(), digits.end()));
    }
    if (const auto* flag = std::get_if<bool>(&value))
        return BoolText(*flag);
    if (const auto* real = std::get_if<double>(&value)) {
        char buffer[32];
        // Seventeen significant digits tell any two doubles apart, at the cost of longer text: 0.1
        // becomes 0.10000000000000001. A long result such as -2.2250738585072014e-308 takes 24
        // characters, so the buffer has room for it and the final zero.
        std::snprintf(buffer, sizeof buffer, "%.17g", *real);
        const std::string digits(buffer);
        return text::SharedString::Make(std::u16string(digits.begin(), digits.end()));
    }
    return {};
}

text::SharedString PseudoConstNode::KnownValue() const {
    nodes::tables::ConstantValue value;
    const bool known = TryGetValue(value);
    return ValueText(known, value);
}

// ---- ::class ----

PseudoClassConstNode::PseudoClassConstNode(const nodes::tables::ISummaryTables* summaries, int32_t kind,
                                           syntax::QualifiedName owner)
    : summaries_(summaries), kind_(kind), owner_(std::move(owner)) {}

namespace {
const syntax::QualifiedName& ClassQualifiedName() {
    static const syntax::QualifiedName name{syntax::Name(u"class")};
    return name;
}
} // namespace

text::SharedString PseudoClassConstNode::Name() const {
    return ClassQualifiedName().Name().Value();
}

const syntax::QualifiedName& PseudoClassConstNode::QualifiedName() const {
    if (kind_ != 0)
        throw ArgumentException("kind");
    return ClassQualifiedName();
}

const syntax::Name& PseudoClassConstNode::MemberName() const {
    // Goes through `QualifiedName` so that the check of the kind applies here too.
    return QualifiedName().Name();
}

nodes::typeref::TypeRefMask PseudoClassConstNode::GetType(nodes::typeref::TypeRefContext& table,
                                                          const nodes::typeref::ICallSiteContext*) const {
    return kind_ == 0 ? table.GetStringTypeMask() : nodes::typeref::TypeRefMask::Mixed();
}

bool PseudoClassConstNode::TryGetValue(nodes::tables::ConstantValue& value) const {
    if (kind_ != 0)
        return false;
    // The owner's name is used as stored, with no lookup of the type. For an owner `Foo`,
    // `KnownValue` then writes 'Foo' with its quotes.
    value = owner_.ToString();
    return true;
}

text::SharedString PseudoClassConstNode::KnownType() const {
    return kind_ == 0 ? StringText() : text::SharedString();
}

text::SharedString PseudoClassConstNode::KnownValue() const {
    nodes::tables::ConstantValue value;
    const bool known = TryGetValue(value);
    return PseudoConstNode::ValueText(known, value);
}

} // namespace quorvale::php::codesense::tables
