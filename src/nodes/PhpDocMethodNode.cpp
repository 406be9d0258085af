/*
 * Presents a `@method` tag as a method node, so callers can query it through the same interface as
 * other methods. Each answer is computed on request from the tag's flags, type name and parameter
 * list. Types are read in the naming context of the declaring type, in two forms: hint values that
 * keep the written type, and type masks resolved against a TypeRefContext. Parameter queries go
 * through one bounds-checked lookup, so a bad index gives an empty, false or mixed result rather
 * than an error.
 */
#include "nodes/PhpDocMethodNode.h"

#include "nodes/BaseAstNode.h"
#include "nodes/SemanticSourceUnit.h"
#include "phpdoc/MethodTag.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "types/NameUtils.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::nodes {

namespace {

using namespace syntax::ast;
using doccomments::MethodTag;

// False for a null parameter. A true result makes the parameter's type nullable in both
// GetParameterType and GetExpectedParamType.
bool IsNullDefault(const FormalParam* parameter) {
    return parameter && syntax::comparison::SemanticEqualityExtensions::IsNullConstant(parameter->DefaultValue());
}

} // namespace

// The dynamic_cast gives a null memberOf_ when `type` is null or is not an ITableType. A tag
// without a method name gets an empty name, so Name and MemberName still have a value to return.
PhpDocMethodNode::PhpDocMethodNode(const BaseAstNode* type, const MethodTag& tag)
    : type_(type), memberOf_(dynamic_cast<const tables::ITableType*>(type)), tag_(tag),
      name_(tag.MethodName().IsNull() ? syntax::Name(u"") : syntax::Name(tag.MethodName())), qualifiedName_(name_) {}

bool PhpDocMethodNode::TryGetSummary(text::SharedString& summary) const {
    summary = tag_.Text();
    return !summary.IsEmpty();
}

// Null when there is no declaring type, no root, no SemanticSourceUnit or no span factory on the
// unit. Otherwise the position is that of the tag, not of the class it belongs to.
std::shared_ptr<const INodeSpan> PhpDocMethodNode::NodeSpan() const {
    const syntax::ast::GlobalCode* root = type_ ? type_->GlobalCode() : nullptr;
    const auto* unit = root ? dynamic_cast<const SemanticSourceUnit*>(root->ContainingSourceUnit()) : nullptr;
    if (!unit || !unit->NodeSpanFactory())
        return nullptr;
    return unit->NodeSpanFactory()->CreateSpanRef(*root, tag_.Span());
}

syntax::PhpMemberAttributes PhpDocMethodNode::MemberAttributes() const {
    return tag_.Has(MethodTag::Static) ? syntax::PhpMemberAttributes::Static : syntax::PhpMemberAttributes{};
}

// Null unless the declaring node's element is a TypeDecl, so the users of this context may receive
// null.
const syntax::NamingContext* PhpDocMethodNode::Naming() const {
    const auto* declaration = type_ ? NodeCast<TypeDecl>(type_->Element()) : nullptr;
    return declaration ? &controlflow::NameUtils::GetNamingContext(declaration) : nullptr;
}

// The index is checked for a negative value before the cast to size_t, which would turn -1 into a
// huge number. The entry returned can itself be null, so callers test the result in either case.
const FormalParam* PhpDocMethodNode::Parameter(int32_t index) const {
    const auto& parameters = tag_.Parameters();
    if (!parameters || index < 0 || static_cast<std::size_t>(index) >= parameters->size())
        return nullptr;
    return (*parameters)[index];
}

// All information here comes from a doc comment, so a request without the PhpDoc source gets an
// empty value. The ReturnsStatic flag is tested first and wins over a written type name.
TypeHintValue PhpDocMethodNode::GetReturnType(TypeHintSources sources) const {
    if ((sources & TypeHintSources::PhpDoc) == TypeHintSources::None)
        return {};
    const auto* types = dynamic_cast<const typeref::ITypeContext*>(type_);
    if (tag_.Has(MethodTag::ReturnsStatic))
        return TypeHintValue(nullptr, text::SharedString::Make(u"static"), Naming(), types);
    if (tag_.TypeName().IsNull())
        return {};
    return TypeHintValue(nullptr, tag_.TypeName(), Naming(), types);
}

text::SharedString PhpDocMethodNode::GetParameterName(int32_t index) const {
    const FormalParam* parameter = Parameter(index);
    return parameter ? parameter->Name().Value() : text::SharedString();
}

TypeHintValue PhpDocMethodNode::GetParameterType(int32_t index, TypeHintSources sources) const {
    const FormalParam* parameter = Parameter(index);
    if (!parameter || (sources & TypeHintSources::PhpDoc) == TypeHintSources::None || !parameter->TypeHint())
        return {};
    // The last argument carries the implied nullability: `int $x = null` passes true, `int $x = 5`
    // passes false.
    return TypeHintValue(parameter->TypeHint(), {}, Naming(), dynamic_cast<const typeref::ITypeContext*>(type_),
                         IsNullDefault(parameter));
}

text::SharedString PhpDocMethodNode::GetParameterInitValue(int32_t index) const {
    const FormalParam* parameter = Parameter(index);
    if (!parameter || !parameter->DefaultValue())
        return {};
    return text::SharedString::Make(syntax::printer::CodeGeneratorExtensions::GenerateCode(parameter->DefaultValue()));
}

// Needs a trait, a name starting with lower-case "with", and a type that is absent or contains
// "Builder". On a trait, `withTrashed` typed `Builder` qualifies, while `withCount` typed `int`
// does not.
bool PhpDocMethodNode::IsWellKnownReturningStatic() const {
    if (!memberOf_ || !memberOf_->IsTrait())
        return false;
    std::u16string_view name = name_.View();
    if (name.size() < 4 || name.substr(0, 4) != u"with")
        return false;
    std::u16string_view type = tag_.TypeName().View();
    return type.empty() || type.find(u"Builder") != std::u16string_view::npos;
}

typeref::TypeRefMask PhpDocMethodNode::GetReturnType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                                     const typeref::AnalysisContext&) const {
    const auto* types = dynamic_cast<const typeref::ITypeContext*>(type_);
    // Prefers the type known at the call site. Without a call site, or when its mask has no type
    // bits, it falls back to the declaring type, or to mixed when there is no type context.
    auto calling = [&]() -> TypeRefMask {
        if (callSite) {
            TypeRefMask mask = callSite->GetCallingTypeRef(table, {});
            if (mask.HasTypeBits())
                return mask;
        }
        TypeRefMask self = types ? types->GetSelfTypeRef(table) : TypeRefMask::Mixed();
        // The object may be an instance of a derived class, so the subclasses bit is added to the
        // self type. Mixed is returned unchanged.
        return self.IsMixed() ? self : TypeRefMask(self.Value | TypeRefMask::IncludesSubclassesBit);
    };
    if (tag_.Has(MethodTag::ReturnsStatic))
        return calling();
    TypeRefMask resolved = TypeRefMask::Mixed();
    if (!tag_.TypeName().IsEmpty() && types)
        resolved = controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, tag_.TypeName().View(), Naming(), types,
                                                                        callSite);
    // A mixed or void result tells nothing useful about a chained call, so the calling type
    // replaces it. A concrete type such as `Builder` is kept and joined with the calling type.
    if (IsWellKnownReturningStatic()) {
        TypeRefMask caller = calling();
        return (resolved.IsMixed() || resolved.IsVoid()) ? caller : (resolved | caller);
    }
    return resolved;
}

bool PhpDocMethodNode::ReturnsStatic() const {
    return tag_.Has(MethodTag::ReturnsStatic);
}

bool PhpDocMethodNode::ReturnsByRef() const {
    return tag_.Has(MethodTag::ReturnsReference);
}

// The comparison is exact: only the type name `never` in lower case counts.
nodes::NoReturnFlags PhpDocMethodNode::NoReturnFlags() const {
    return tag_.TypeName().View() == u"never" ? nodes::NoReturnFlags::NeverReturnsHard : nodes::NoReturnFlags::None;
}

int32_t PhpDocMethodNode::ParamsCount() const {
    const auto& parameters = tag_.Parameters();
    return parameters ? static_cast<int32_t>(parameters->size()) : 0;
}

// Counts up to the first parameter that is null, has a default or is variadic. For `($a, $b = 1,
// $c)` the result is 1, because `$c` after an optional parameter is not reached.
int32_t PhpDocMethodNode::RequiredParamsCount() const {
    int32_t count = 0;
    for (int32_t i = 0; i < ParamsCount(); ++i) {
        const FormalParam* parameter = Parameter(i);
        if (!parameter || parameter->DefaultValue() || parameter->IsVariadicParam())
            break;
        ++count;
    }
    return count;
}

// Names are compared exactly, letter case included, and the first match wins when a name occurs
// twice.
bool PhpDocMethodNode::TryGetParamByName(const syntax::VariableName& name, int32_t& index) const {
    for (int32_t i = 0; i < ParamsCount(); ++i)
        if (const FormalParam* parameter = Parameter(i); parameter && parameter->Name().View() == name.View()) {
            index = i;
            return true;
        }
    index = 0;
    return false;
}

typeref::TypeRefMask PhpDocMethodNode::GetExpectedParamType(TypeRefContext& table, int32_t index,
                                                            const typeref::ICallSiteContext* callSite) const {
    const FormalParam* parameter = Parameter(index);
    if (!parameter || !parameter->TypeHint())
        return TypeRefMask::Mixed();
    TypeRefMask mask =
        table.GetTypeMask(parameter->TypeHint(), dynamic_cast<const typeref::ITypeContext*>(type_), callSite);
    // `int $x = null` accepts null although the hint does not say so. Mixed is left as it is.
    if (IsNullDefault(parameter) && !mask.IsMixed())
        mask = mask | table.GetNullTypeMask();
    return mask;
}

// An index outside the list answers false, as in IsParamVariadic.
bool PhpDocMethodNode::IsParamByRef(int32_t index) const {
    const FormalParam* parameter = Parameter(index);
    return parameter && parameter->PassedByRef();
}

bool PhpDocMethodNode::IsParamVariadic(int32_t index) const {
    const FormalParam* parameter = Parameter(index);
    return parameter && parameter->IsVariadicParam();
}

} // namespace quorvale::php::nodes
