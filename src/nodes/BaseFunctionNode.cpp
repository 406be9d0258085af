/*
 * Describes a function-like declaration by its parameters, return type, templates and flow
 * effects, using the signature, the doc block and, for return types, an analysis of the body. Mask
 * queries go through TryResolveType, which merges the documented and the declared type into a mask
 * over the caller's TypeRefContext. When it finds neither, GetReturnType turns to inference and
 * GetExpectedParamType to mixed. Flags read from the doc block at construction share one atomic
 * word with the lazily computed NoReturnFlags, and TypeArguments is built once on first use.
 */
#include "nodes/BaseFunctionNode.h"

#include "nodes/AstHelpers.h"
#include "nodes/FlowTroughBehavior.h"
#include "nodes/NodeHelpers.h"
#include "nodes/RoutineFactory.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "syntax/printer/CodeGeneratorExtensions.h"
#include "types/ILocalsTable.h"
#include "types/IRoutine.h"
#include "types/ITypeRef.h"
#include "types/NameUtils.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/PHPDoc.h"
#include "types/ReturnsStaticTag.h"
#include "types/SemanticUtils.h"
#include "types/TypeAliasRef.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::nodes {

namespace {

using namespace syntax::ast;
using controlflow::analysis::helpers::NoReturnsFlagsProperty;
using controlflow::analysis::helpers::ReturnsStaticTag;
using controlflow::analysis::helpers::SemanticUtils;
using controlflow::typeref::TypeContextExtensions;
using doccomments::DocCommentExtensions;
using IDocBlock = php::ast::docblock::IDocBlock;

// NoReturnFlags are cached in bits 7 to 11 of flags_ (0x1f << 7 is 0x0F80). The flags that
// ResolveExtraFlags sets must stay out of these bits, or they would be read back as part of the
// cached value.
constexpr int NoReturnShift = 7;
constexpr uint16_t NoReturnBits = 0x1f << NoReturnShift;

template <class Tag>
const Tag* FirstTag(const IDocBlock* block) {
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const Tag*>(entry))
            return tag;
    return nullptr;
}

bool IsNullDefault(const FormalParam* parameter) {
    return parameter && syntax::comparison::SemanticEqualityExtensions::IsNullConstant(parameter->DefaultValue());
}

// A missing tag and a tag without a type both read as empty text, so callers need a single test.
std::u16string_view ParamDocText(const doccomments::ParamTag* tag) {
    return tag ? tag->TypeName().View() : std::u16string_view();
}

} // namespace

BaseFunctionNode::BaseFunctionNode(const BaseAstNode* parent, const LangElement& declaration)
    : BaseAstNode(parent, &declaration) {
    // Relaxed order is enough here because no other thread can reach the node while it is being
    // constructed.
    flags_.store(ResolveExtraFlags(*this, declaration), std::memory_order_relaxed);
}

uint16_t BaseFunctionNode::ResolveExtraFlags(const BaseFunctionNode&, const LangElement& declaration) {
    uint16_t flags = 0;
    const IDocBlock* block = DocCommentExtensions::GetPHPDoc(&declaration);
    // An entry sets at most one flag, but flags add up over the entries, so a block may end up
    // with both Pure and Impure; IsPureValue deals with that case.
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next()) {
        if (dynamic_cast<const doccomments::IgnoreTag*>(entry))
            flags |= Ignored;
        else if (dynamic_cast<const doccomments::InternalTag*>(entry))
            flags |= Internal;
        else if (dynamic_cast<const doccomments::AssertTag*>(entry) ||
                 dynamic_cast<const doccomments::SelfOutTag*>(entry))
            flags |= AssertOrSelfOut;
        else if (dynamic_cast<const doccomments::GlobalTag*>(entry))
            flags |= HasGlobal;
        else if (dynamic_cast<const doccomments::PureTag*>(entry))
            flags |= Pure;
        else if (dynamic_cast<const doccomments::ImpureTag*>(entry))
            flags |= Impure;
    }
    // Deprecation is asked of the declaration as a whole instead of being matched in the loop.
    // Only the fact is kept: CheckTargetPlatform looks the reason up again when somebody wants the
    // text.
    std::optional<std::u16string> reason;
    if (SemanticUtils::IsDeprecated(&declaration, reason))
        flags |= DeprecatedFlag;
    return flags;
}

NodeKind BaseFunctionNode::ExtraNodeKind() const noexcept {
    uint16_t flags = ExtraFlagsValue();
    NodeKind kind = NodeKind::Unknown;
    if (flags & Ignored)
        kind = kind | NodeKind::IsIgnored;
    if (flags & Internal)
        kind = kind | NodeKind::IsInternal;
    return kind;
}

bool BaseFunctionNode::PostFlow(const controlflow::analysis::IRoutine& caller,
                                controlflow::typeref::TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                std::vector<PostFlowAssertion>& result) const {
    return FlowTroughBehavior::PostFlow(
        *this, true, true, caller.Kind() == controlflow::analysis::RoutineKind::GlobalCode, table, callSite, result);
}

std::optional<bool> BaseFunctionNode::IsPureValue() const noexcept {
    uint16_t flags = ExtraFlagsValue();
    bool pure = (flags & Pure) != 0, impure = (flags & Impure) != 0;
    // Neither tag, or both at once, says nothing certain about purity, so the answer is unknown
    // instead of false.
    if (pure == impure)
        return std::nullopt;
    return pure;
}

// Parameters.

const FormalParam* BaseFunctionNode::TryGetFormalParamByIndex(int32_t index, int32_t& position) const {
    // Maps an argument index to the parameter that receives it, and position to that parameter's
    // place in the list. With parameters ($a, ...$rest), index 0 gives position 0 and index 4
    // gives $rest at position 1; with ($a) alone, index 4 gives null and -1. Callers that look up
    // doc tags must use position, not index.
    position = -1;
    if (index < 0)
        return nullptr;
    NodeArray<FormalParam> parameters = Parameters();
    if (static_cast<std::size_t>(index) < parameters.size()) {
        // The list may hold null entries. An index that falls on one gives null and does not move
        // on to a variadic parameter.
        if (!parameters[index])
            return nullptr;
        position = index;
        return parameters[index];
    }
    // Every extra argument goes to a trailing variadic parameter.
    for (std::size_t i = parameters.size(); i > 0; --i)
        if (const FormalParam* last = parameters[i - 1]) {
            // Only the last non-null parameter can take extra arguments, so the search ends there
            // whichever way this test goes.
            if (!last->IsVariadicParam())
                return nullptr;
            position = static_cast<int32_t>(i - 1);
            return last;
        }
    return nullptr;
}

std::optional<std::u16string_view> BaseFunctionNode::GetParamDocType(int32_t index) const {
    int32_t position = -1;
    if (!TryGetFormalParamByIndex(index, position))
        return std::nullopt;
    std::u16string_view text = ParamDocText(AstHelpers::GetParamTag(PHPDocBlock(), Parameters(), position));
    if (text.empty())
        return std::nullopt;
    return text;
}

text::SharedString BaseFunctionNode::GetParameterName(int32_t index) const {
    int32_t position = -1;
    const FormalParam* parameter = TryGetFormalParamByIndex(index, position);
    return parameter ? parameter->Name().Value() : text::SharedString();
}

TypeHintValue BaseFunctionNode::GetParameterType(int32_t index, TypeHintSources sources) const {
    int32_t position = -1;
    const FormalParam* parameter = TryGetFormalParamByIndex(index, position);
    if (!parameter)
        return {};
    // The doc type wins over the hint unless it is missing, empty or "mixed", which tells less
    // than a declared hint can. A doc text of "mixed" with a hint of int therefore gives int when
    // both sources are asked for, and an empty value when only PhpDoc is.
    if ((sources & TypeHintSources::PhpDoc) != TypeHintSources::None) {
        const doccomments::ParamTag* tag = AstHelpers::GetParamTag(PHPDocBlock(), Parameters(), position);
        std::u16string_view text = ParamDocText(tag);
        if (!text.empty() && text != controlflow::PHPDoc::MixedTypeName)
            return TypeHintValue(nullptr, tag->TypeName(), &Naming(), this);
    }
    // The default is checked for null because a hint such as Foo with "= null" also accepts null.
    if ((sources & TypeHintSources::TypeHint) != TypeHintSources::None && parameter->TypeHint())
        return TypeHintValue(parameter->TypeHint(), {}, &controlflow::NameUtils::GetNamingContext(parameter), this,
                             IsNullDefault(parameter));
    return {};
}

text::SharedString BaseFunctionNode::GetParameterSummary(int32_t index) const {
    int32_t position = -1;
    if (!TryGetFormalParamByIndex(index, position))
        return {};
    const doccomments::ParamTag* tag = AstHelpers::GetParamTag(PHPDocBlock(), Parameters(), position);
    if (!tag || tag->Text().IsEmpty())
        return {};
    return tag->Text();
}

text::SharedString BaseFunctionNode::GetParameterInitValue(int32_t index) const {
    int32_t position = -1;
    const FormalParam* parameter = TryGetFormalParamByIndex(index, position);
    if (!parameter || !parameter->DefaultValue())
        return {};
    return text::SharedString::Make(syntax::printer::CodeGeneratorExtensions::GenerateCode(parameter->DefaultValue()));
}

int32_t BaseFunctionNode::ParamsCount() const {
    NodeArray<FormalParam> parameters = Parameters();
    // Only null entries at the end are left out of the count: a list of $a, null, $b, null gives
    // 3, so the indexes of real parameters stay below the result.
    for (std::size_t i = parameters.size(); i > 0; --i)
        if (parameters[i - 1])
            return static_cast<int32_t>(i);
    return 0;
}

int32_t BaseFunctionNode::RequiredParamsCount() const {
    return SemanticUtils::GetRequiredParamsCount(Parameters());
}

// The comparison is exact, letter case included, as PHP variable names are case-sensitive. On
// failure index is set to -1 and does not keep the caller's value.
bool BaseFunctionNode::TryGetParamByName(const syntax::VariableName& name, int32_t& index) const {
    NodeArray<FormalParam> parameters = Parameters();
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i] && parameters[i]->Name().View() == name.View()) {
            index = static_cast<int32_t>(i);
            return true;
        }
    index = -1;
    return false;
}

// Looks at the declared position only: an index past the list gives false and is not carried over
// to a trailing variadic parameter, unlike in TryGetFormalParamByIndex. IsParamVariadic works the
// same way.
bool BaseFunctionNode::IsParamByRef(int32_t index) const {
    NodeArray<FormalParam> parameters = Parameters();
    return index >= 0 && static_cast<std::size_t>(index) < parameters.size() && parameters[index] &&
           parameters[index]->PassedByRef();
}

bool BaseFunctionNode::IsParamVariadic(int32_t index) const {
    NodeArray<FormalParam> parameters = Parameters();
    return index >= 0 && static_cast<std::size_t>(index) < parameters.size() && parameters[index] &&
           parameters[index]->IsVariadicParam();
}

// Return types.

std::optional<std::u16string_view> BaseFunctionNode::DocumentedReturnType() const {
    const doccomments::ReturnTag* tag = DocCommentExtensions::GetReturn(ReturnDocBlock());
    if (!tag || tag->TypeName().IsEmpty())
        return std::nullopt;
    return tag->TypeName().View();
}

text::SharedString BaseFunctionNode::ReturnSummary() const {
    const doccomments::ReturnTag* tag = DocCommentExtensions::GetReturn(ReturnDocBlock());
    if (!tag || tag->Text().IsEmpty())
        return {};
    return tag->Text();
}

TypeHintValue BaseFunctionNode::GetReturnType(TypeHintSources sources) const {
    // Sources are tried from documented through declared to inferred, and the first that has a
    // type is returned. Inference always gives a value, so an empty result means it was not asked
    // for.
    if ((sources & TypeHintSources::PhpDoc) != TypeHintSources::None) {
        if (const doccomments::ReturnTag* tag = DocCommentExtensions::GetReturn(ReturnDocBlock()))
            if (!tag->TypeName().IsEmpty())
                return TypeHintValue(nullptr, tag->TypeName(), &Naming(), this);
    }
    if ((sources & TypeHintSources::TypeHint) != TypeHintSources::None)
        if (const TypeRef* declared = DeclaredReturnType())
            return TypeHintValue(declared, {}, &controlflow::NameUtils::GetNamingContext(declared), this);
    if ((sources & TypeHintSources::Inferred) != TypeHintSources::None) {
        // Answering "static" first avoids the analysis and keeps the late-bound meaning, which a
        // list of inferred classes would lose.
        if (ReturnsStatic())
            return TypeHintValue(nullptr, text::SharedString::Make(u"static"), &Naming(), this);
        // A mask has meaning only together with its table. This one lives for the call, so the
        // types are turned into text before it goes away.
        TypeRefContext table;
        TypeRefMask inferred = GetInferredReturnType(table, typeref::AnalysisContext());
        return TypeHintValue(nullptr, text::SharedString::Make(table.ToString(inferred)), &Naming(), this);
    }
    return {};
}

bool BaseFunctionNode::ReturnsByRef() const {
    if (const auto* function = NodeCast<FunctionDecl>(Element()))
        return function->Signature().ReturnsByReference;
    if (const auto* method = NodeCast<MethodDecl>(Element()))
        return method->Signature().ReturnsByReference;
    return false;
}

typeref::TypeRefMask BaseFunctionNode::GetInferredReturnType(TypeRefContext& table,
                                                             const typeref::AnalysisContext& analysis) const {
    const syntax::ast::LangElement* element = Element();
    if (!element)
        return TypeRefMask::Mixed();
    const auto locals =
        NodeHelpers::EnsureRoutineAnalysed(controlflow::analysis::RoutineFactory::CreateRoutine(*element), analysis);
    if (!locals)
        return TypeRefMask::Mixed();
    const TypeRefMask result = locals->GetResolvedResultType();
    // Nothing returned (or nothing known): what the caller gets is unknown.
    if (!result.HasTypeBits() || result.IsMixed())
        return TypeRefMask::Mixed();
    // The bits of result index the types of the routine's own context, where the same bit can
    // stand for another type than in table. AddToContext gives the mask in terms of table;
    // returning result itself would name the wrong types.
    return table.AddToContext(locals->Context(), result);
}

typeref::TypeRefMask BaseFunctionNode::GetReservedTypeMask(TypeRefContext& table, int32_t kind,
                                                           const typeref::ICallSiteContext* callSite) const {
    // A call site that is also a type context answers for self and parent in place of this
    // declaration.
    const auto* callSiteTypes = dynamic_cast<const typeref::ITypeContext*>(callSite);
    const typeref::ITypeContext& types =
        callSiteTypes ? *callSiteTypes : static_cast<const typeref::ITypeContext&>(*this);
    // Kind 0 is parent, 1 is self, and other values are treated as static; TryResolveType passes 1
    // and 2.
    switch (kind) {
    case 0:
        // parent names one exact class, so the bit that lets subclasses in is cleared.
        return TypeRefMask(types.GetParentTypeRef(table).Value & ~TypeRefMask::IncludesSubclassesBit);
    case 1:
        return types.GetSelfTypeRef(table);
    default: {
        // static is the class the call is made on, when the call site knows it. Otherwise it is
        // self or a class derived from it, which the subclasses bit expresses; a mixed self is
        // returned without adding that bit.
        if (callSite) {
            TypeRefMask calling = callSite->GetCallingTypeRef(table, {});
            if (calling.HasTypeBits() && !calling.IsMixed())
                return calling;
        }
        TypeRefMask self = types.GetSelfTypeRef(table);
        return self.IsMixed() ? self : TypeRefMask(self.Value | TypeRefMask::IncludesSubclassesBit);
    }
    }
}

// Merges the documented and the declared type into result, as bits of table. Returns false,
// leaving result untouched, only when there is neither a doc text nor a declared type, which tells
// GetReturnType to infer.
bool BaseFunctionNode::TryResolveType(TypeRefContext& table, std::optional<std::u16string_view> docText,
                                      const syntax::NamingContext* docNaming, const TypeRef* declared,
                                      const typeref::ICallSiteContext* callSite, bool isVariadic, bool isReturn,
                                      TypeRefMask& result) const {
    bool hasDoc = false;
    TypeRefMask documented;
    if (docText && !docText->empty()) {
        std::u16string_view text = *docText;
        // These two words settle the type at once: the declared type is not merged in. Only the
        // bare words match, so a union such as "static|null" goes on to the parser.
        if (text == u"static" || text == u"$this") {
            result = GetReservedTypeMask(table, 2, callSite);
            return true;
        }
        if (text == u"self") {
            documented = GetReservedTypeMask(table, 1, callSite);
        } else if (!controlflow::PHPDoc::TryGetKnownTypeMask(table, text, {}, documented)) {
            documented = controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, text, docNaming, this, callSite);
        }
        // Doc comments describe a variadic parameter either by one argument or by the whole array.
        // "int[]" is taken as the array and reduced to int, while "int" is no array and stays. The
        // text must spell "[]" or "array", so an array type hidden behind another name is not
        // unwrapped.
        if (isVariadic && table.IsArray(documented) && !documented.IsMixed() &&
            (text.find(u"[]") != std::u16string_view::npos || text.find(u"array") != std::u16string_view::npos))
            documented = table.GetElementType(documented);
        hasDoc = true;
    }
    bool hasDeclared = false;
    TypeRefMask declaredMask;
    if (declared) {
        const auto* callSiteTypes = dynamic_cast<const typeref::ITypeContext*>(callSite);
        declaredMask = table.GetTypeMask(declared, callSiteTypes ? callSiteTypes : this, callSite);
        hasDeclared = true;
    }
    // An empty doc text counts as none, so a parameter or function with neither source ends here.
    if (!hasDoc && !hasDeclared)
        return false;
    TypeRefMask merged;
    if (!hasDeclared) {
        merged = documented;
    } else if (!hasDoc) {
        // When one side is void or mixed, the other is taken alone, as a union would only blur the
        // more exact type. If both are, the documented one wins.
        merged = declaredMask;
    } else if (documented == declaredMask || declaredMask.IsVoid() || declaredMask.IsMixed()) {
        merged = documented;
    } else if (documented.IsVoid() || documented.IsMixed()) {
        merged = declaredMask;
    } else {
        // Starts from the documented type and adds each declared type that it does not already
        // cover. With "int[]" documented and ?array declared, array is covered by int[] and
        // skipped, but null is not, so the result is int[]|null.
        merged = documented;
        TypeRefMask constraints = table.TypeArgumentsConstraints(documented, false);
        for (int32_t i = 0; i < TypeRefMask::MaxTypes; ++i) {
            uint64_t bit = 1ull << i;
            // Skips bits that the declared type lacks, that are documented already, or that belong
            // to the constraints of documented type arguments; adding a constraint would widen the
            // template type back to its bound.
            if (!(declaredMask.Value & bit) || (documented.Value & bit) || (constraints.Value & bit))
                continue;
            TypeRefMask one(bit);
            // A documented string or array type is taken as a finer form of the declared one, so
            // the plain form is not added beside it.
            if (table.IsString(one) && table.IsString(documented))
                continue;
            if (table.IsArray(one) && table.IsArray(documented))
                continue;
            // Bits at or above the table's count have no entry to look up, so they skip the object
            // tests and are merged as they are.
            if (i < table.Count()) {
                const typeref::ITypeRef& type = *table.GetType(i);
                // A declared primitive object type adds nothing once the docs name some object.
                if (type.IsObject() && type.IsPrimitive() && table.IsObject(documented))
                    continue;
                if (type.IsObject() && !type.IsPrimitive()) {
                    // A documented Collection with type arguments covers a declared Collection
                    // without them. Adding the bare class would lose the element types in the
                    // union.
                    bool sameGeneric = false;
                    for (const typeref::ITypeRef& candidate : table.GetTypes(documented, table.ObjectsMask()))
                        if (!candidate.TypeArguments().empty() && candidate.QualifiedName() == type.QualifiedName())
                            sameGeneric = true;
                    if (sameGeneric)
                        continue;
                }
            }
            merged = TypeRefMask(merged.Value | bit);
        }
    }
    // The docs or the signature may name a class while the function still returns static. The
    // late-bound type is then added to the union, or replaces a void or mixed result, which would
    // hide it.
    if (isReturn && (ReturnsStaticByTypeRef() || ReturnsStaticTag::Has(Element()))) {
        TypeRefMask staticMask = GetReservedTypeMask(table, 2, callSite);
        merged = (merged.IsVoid() || merged.IsMixed()) ? staticMask : (merged | staticMask);
    }
    result = merged;
    return true;
}

typeref::TypeRefMask BaseFunctionNode::GetReturnType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                                                     const typeref::AnalysisContext& analysis) const {
    TypeRefMask resolved;
    if (TryResolveType(table, DocumentedReturnType(), &Naming(), DeclaredReturnType(), callSite, false, true, resolved))
        return resolved;
    TypeRefMask inferred = GetInferredReturnType(table, analysis);
    if (ReturnsStatic() && callSite) {
        TypeRefMask calling = callSite->GetCallingTypeRef(table, {});
        // The calling class replaces the inferred objects, and the other types are kept: an
        // inferred Foo|null called on Bar gives Bar|null. With a mixed inference only the calling
        // class remains.
        if (!calling.IsMixed() && !inferred.IsMixed())
            return calling | TypeRefMask(inferred.Value & ~table.ObjectsMask().Value);
        if (!calling.IsMixed())
            return calling;
    }
    return inferred;
}

typeref::TypeRefMask BaseFunctionNode::GetExpectedParamType(TypeRefContext& table, int32_t index,
                                                            const typeref::ICallSiteContext* callSite) const {
    int32_t position = -1;
    const FormalParam* parameter = TryGetFormalParamByIndex(index, position);
    if (!parameter)
        return TypeRefMask::Mixed();
    TypeRefMask result;
    // Passing position instead of index lets an extra argument find the doc type of the variadic
    // parameter that takes it.
    if (!TryResolveType(table, GetParamDocType(position), &Naming(), parameter->TypeHint(), callSite,
                        parameter->IsVariadicParam(), false, result))
        return TypeRefMask::Mixed();
    // A null default makes null acceptable even if neither the docs nor the hint mention it; mixed
    // already includes it.
    if (IsNullDefault(parameter) && !result.IsMixed())
        result = result | table.GetNullTypeMask();
    // A type that consists of null alone tells nothing useful about what to pass, so it is widened
    // to mixed. The HasTypeBits test keeps an empty mask out of this rule.
    if (!result.IsMixed() && result.HasTypeBits() &&
        (result.Value & ~table.IsNullMask().Value & TypeRefMask::TypeBitsMask) == 0)
        return TypeRefMask::Mixed();
    return result;
}

nodes::NoReturnFlags BaseFunctionNode::NoReturnFlags() const {
    uint16_t word = flags_.load(std::memory_order_acquire);
    auto cached = static_cast<nodes::NoReturnFlags>((word & NoReturnBits) >> NoReturnShift);
    // The Initialized bit tells a computed result without other flags from one not computed yet,
    // so the work is not repeated for ordinary functions.
    if ((cached & nodes::NoReturnFlags::Initialized) != nodes::NoReturnFlags::None)
        return cached;
    nodes::NoReturnFlags flags = nodes::NoReturnFlags::None;
    const TypeRef* declared = DeclaredReturnType();
    const IDocBlock* block = PHPDocBlock();
    if (SemanticUtils::NeverReturns(declared) ||
        (Element() && SemanticUtils::NeverReturns(AstExtensions::GetAttributes(*Element())))) {
        // A native return type or an attribute binds, so the function is marked hard whether or
        // not it can be overridden.
        flags = nodes::NoReturnFlags::NeverReturnsHard;
    } else if (!declared && SemanticUtils::NeverReturns(block)) {
        // A doc comment alone is a weaker promise, because an override may return after all; it
        // counts as hard only when the routine cannot be overridden. A declared return type rules
        // this branch out.
        flags =
            CanBeOverridenRoutine() ? nodes::NoReturnFlags::NeverReturnsSoft : nodes::NoReturnFlags::NeverReturnsHard;
    } else {
        const NoReturnsFlagsProperty* recorded = nullptr;
        // Whatever is recorded at the first call is cached for good. A property set on the element
        // later is not seen, so it has to be in place before anyone asks.
        if (NoReturnsFlagsProperty::TryGet(Element(), recorded))
            flags = recorded->Flags();
    }
    if (FirstTag<doccomments::ExceptionTag>(block))
        flags = flags | nodes::NoReturnFlags::Throws;
    flags = flags | nodes::NoReturnFlags::Initialized;
    // Only bits are added, so the other flags in the same word survive, and threads that compute
    // the value at the same time need no lock.
    flags_.fetch_or(static_cast<uint16_t>((static_cast<uint16_t>(flags) << NoReturnShift) & NoReturnBits),
                    std::memory_order_acq_rel);
    return flags;
}

// Templates and type context.

typeref::TypeAliasRefs BaseFunctionNode::TypeArguments() const {
    // The list is filled once even if several threads ask together, and is not changed afterwards.
    // Nothing called inside may ask this node for TypeArguments again, since a nested call_once on
    // the same flag would deadlock.
    std::call_once(typeArgumentsOnce_, [this] {
        const IDocBlock* block = DocCommentExtensions::GetPHPDoc(Element());
        for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
            if (const auto* tag = dynamic_cast<const doccomments::TemplateTag*>(entry))
                if (!tag->IdentifierName().IsEmpty())
                    typeArguments_.push_back(typeref::TypeAliasRef::Create(tag, &Naming(), this));
    });
    return typeArguments_;
}

// GetSelfTypeRef, GetParentTypeRef and the fallback of TryGetTypeArgument read the context given
// here; at this level it is the empty global one, as for a function outside a class.
const typeref::ITypeContext& BaseFunctionNode::DeclaringTypeContext() const {
    return TypeContextExtensions::EmptyGlobal();
}

typeref::TypeRefMask BaseFunctionNode::GetSelfTypeRef(TypeRefContext& table) const {
    return DeclaringTypeContext().GetSelfTypeRef(table);
}

typeref::TypeRefMask BaseFunctionNode::GetParentTypeRef(TypeRefContext& table) const {
    return DeclaringTypeContext().GetParentTypeRef(table);
}

bool BaseFunctionNode::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                          const typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    std::shared_ptr<const typeref::TypeAliasRef> own;
    // The function's own template parameters come first, so they hide those of the surrounding
    // type with the same name. If the own context cannot resolve the name, the declaring context
    // still gets its turn.
    if (typeref::TypeAliasRefExtensions::TryFind(TypeArguments(), templateName.View(), own) && Element()) {
        TypeContextExtensions::TypeContext context(Element());
        if (context.TryGetTypeArgument(table, templateName, callSite, mask))
            return true;
    }
    return DeclaringTypeContext().TryGetTypeArgument(table, templateName, callSite, mask);
}

// Documentation.

std::vector<std::pair<text::SharedString, text::SharedString>> BaseFunctionNode::Exceptions() const {
    // One pair per tag in doc order, so an exception type documented twice appears twice.
    std::vector<std::pair<text::SharedString, text::SharedString>> result;
    const IDocBlock* block = PHPDocBlock();
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::ExceptionTag*>(entry))
            result.emplace_back(tag->TypeName(), tag->Text());
    return result;
}

int32_t BaseFunctionNode::CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                              std::u16string& message) const {
    // The flag stored at construction spares the lookup for functions that are not deprecated.
    // Both outputs are still cleared for them, so no text from an earlier call remains.
    if (ExtraFlagsValue() & DeprecatedFlag)
        return BaseAstNode::CheckTargetPlatform(target, version, message);
    version.clear();
    message.clear();
    return NoRestriction;
}

} // namespace quorvale::php::nodes
