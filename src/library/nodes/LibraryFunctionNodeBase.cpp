/*
 * Implements what library functions and methods share: names, return and parameter types,
 * defaults, purity and assertions, answered from what the constructors stored. Type texts are
 * parsed into masks when a caller asks, with the routine itself as the context. A documented type
 * is preferred to the native hint, and a return type with neither is mixed. Nodes built from a
 * model place parameters, annotations and template arguments in the library being built, when
 * there is one; nodes built from code view the caller's parameter array.
 */
#include "library/nodes/LibraryFunctionNodeBase.h"

#include "library/nodes/LibraryCodeGenerator.h"
#include "library/nodes/LibraryNode.h"
#include "nodes/FunctionHelpers.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/SimpleTags.h"
#include "types/NameUtils.h"
#include "types/TypeAliasRef.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::library {

using nodes::typeref::TypeAliasRef;
using text::SharedString;

namespace {

// Returns a reference into `parameter`, which must outlive the use. The result is empty when
// neither text is known, so callers test it.
const SharedString& DocOrHint(const ParameterNode& parameter) {
    return parameter.Type.IsEmpty() ? parameter.TypeHint : parameter.Type;
}

} // namespace

LibraryFunctionNodeBase::LibraryFunctionNodeBase(const manual::model::Function& model, const nodes::BaseNode* parent,
                                                 bool isMethod)
    : BaseLibraryNode(parent), compatibility_(&LibraryNodeCompatibility::Empty()) {
    SetName(model.Name ? std::u16string_view(*model.Name) : u"", isMethod);
    LibraryNode* library = BuildingLibrary();
    // The doc block is allocated in the library, so without one the annotations are dropped and
    // IsPureValue has no answer.
    if (model.Annotations && !model.Annotations->empty() && library) {
        // Puts the annotations back into doc comment form, one per line, so that they can be read
        // as an ordinary doc block.
        std::u16string text = u"/**\n";
        for (const std::u16string& annotation : *model.Annotations) {
            text += u" * ";
            text += annotation;
            text += u"\r\n";
        }
        text += u"*/\n";
        auto* block = library->New<doccomments::DocBlock>(syntax::Span::Invalid(), text);
        block->Entries();
        annotations_ = block;
    }
    compatibility_ = MakeCompatibility(model.Compatibility);
    StoreUri(model.Uri);
    StoreSummary(model.Summary);
    StoreReturnSummary(model.ReturnSummary);
    StoreSeeAlso(model.SeeAlso);
    StoreThrows(model.Throws);
    returnType_ = NormalizeAndIntern(model.ReturnType);
    returnTypeHint_ = NormalizeAndIntern(model.ReturnTypeHint);
    // A method made outside a book (an implicit member of a source enum)
    // keeps its parameters itself.
    if (model.Parameters && !model.Parameters->empty()) {
        std::vector<ParameterNode> parameters;
        parameters.reserve(model.Parameters->size());
        for (std::size_t i = 0; i < model.Parameters->size(); ++i) {
            const manual::model::FunctionParameter& p = (*model.Parameters)[i];
            // Summaries are filed under the parameter's position, so this index has to match its
            // place in `parameters`.
            StoreParamSummary(p.Summary, static_cast<int32_t>(i));
            ParameterNode node;
            node.Name = p.Name ? Intern(*p.Name) : SharedString();
            node.Type = NormalizeAndIntern(p.Type);
            node.TypeHint = NormalizeAndIntern(p.TypeHint);
            node.InitialValue = InternOptional(p.InitialValue);
            node.Flags = static_cast<uint8_t>((p.IsByRef ? ParameterNode::ByRef : 0) |
                                              (p.IsVariadic ? ParameterNode::Variadic : 0));
            parameters.push_back(std::move(node));
        }
        if (library) {
            parameters_ = library->Arena().NewArray(parameters);
        } else {
            // The view is taken from the member after the move; a view of the local vector would
            // dangle once this block ends.
            ownParameters_ = std::move(parameters);
            parameters_ = ownParameters_;
        }
    }
    // Template arguments need the library's arena as well and are left out without it.
    if (model.TypeArguments && !model.TypeArguments->empty() && library) {
        std::vector<std::shared_ptr<const TypeAliasRef>> arguments;
        for (const std::u16string& name : *model.TypeArguments)
            arguments.push_back(std::make_shared<TypeAliasRef::SimpleTemplateTypeRef>(InternName(name), nullptr, this));
        typeArguments_ = library->Arena().NewArray(arguments);
    }
}

// Keeps a view of `parameters` without copying, so their storage must outlive the node. The return
// type is interned as given, not normalized as in the other constructor, and no native hint or
// annotations are set.
LibraryFunctionNodeBase::LibraryFunctionNodeBase(std::u16string_view name, std::function<SharedString()> summary,
                                                 std::optional<std::u16string> returnType,
                                                 std::function<SharedString()> returnSummary,
                                                 std::optional<std::u16string> availableRange,
                                                 std::optional<std::u16string> deprecatedFrom,
                                                 const nodes::BaseNode* parent,
                                                 std::span<const ParameterNode> parameters, bool isMethod)
    : BaseLibraryNode(parent), parameters_(parameters) {
    SetName(name, isMethod);
    compatibility_ = MakeCompatibility(availableRange, deprecatedFrom);
    returnType_ = InternOptional(returnType);
    if (summary)
        StoreSummaryFunc(std::move(summary));
    if (returnSummary)
        StoreReturnSummaryFunc(std::move(returnSummary));
}

// A method name is taken whole as a simple name; a function name is parsed, since it can carry a
// namespace, and nameText_ then holds the full qualified text.
void LibraryFunctionNodeBase::SetName(std::u16string_view name, bool isMethod) {
    if (isMethod) {
        qualifiedName_ = syntax::QualifiedName(InternName(name));
        nameText_ = qualifiedName_.Name().Value();
    } else {
        qualifiedName_ = Intern(syntax::QualifiedName::Parse(name, true));
        nameText_ = Intern(qualifiedName_.ToString());
    }
}

nodes::TypeHintValue LibraryFunctionNodeBase::GetReturnType(nodes::TypeHintSources sources) const {
    // Documentation wins when both sources are asked for: with a documented int[] and a native
    // array the answer is int[]. Passing one flag gets at that source alone.
    if (text::HasFlag(sources, nodes::TypeHintSources::PhpDoc) && !returnType_.IsNull())
        return nodes::TypeHintValue(nullptr, returnType_, nullptr, this);
    if (text::HasFlag(sources, nodes::TypeHintSources::TypeHint) && !returnTypeHint_.IsNull())
        return nodes::TypeHintValue(nullptr, returnTypeHint_, nullptr, this);
    return {};
}

nodes::BaseNode::TypeRefMask LibraryFunctionNodeBase::GetReturnType(TypeRefContext& table,
                                                                    const nodes::typeref::ICallSiteContext* callSite,
                                                                    const nodes::typeref::AnalysisContext&) const {
    nodes::TypeHintValue hint = GetReturnType(nodes::TypeHintSources::PhpDoc | nodes::TypeHintSources::TypeHint);
    if (hint.IsEmpty())
        return TypeRefMask::Mixed();
    return controlflow::typeref::helpers::TypeHelpers::GetTypeMask(hint, table, this, callSite).WithHint(true);
}

// Unlike GetExpectedParamType, this does not map an index past the end to a trailing variadic
// parameter; it gives null, as a parameter without a name does.
SharedString LibraryFunctionNodeBase::GetParameterName(int32_t index) const {
    return index >= 0 && index < ParamsCount() ? parameters_[static_cast<std::size_t>(index)].Name : SharedString();
}

SharedString LibraryFunctionNodeBase::GetParameterInitValue(int32_t index) const {
    return index >= 0 && index < ParamsCount() ? parameters_[static_cast<std::size_t>(index)].InitialValue
                                               : SharedString();
}

nodes::TypeHintValue LibraryFunctionNodeBase::GetParameterType(int32_t index, nodes::TypeHintSources sources) const {
    if (index < 0 || index >= ParamsCount())
        return {};
    const ParameterNode& parameter = parameters_[static_cast<std::size_t>(index)];
    if (text::HasFlag(sources, nodes::TypeHintSources::PhpDoc) && !parameter.Type.IsNull())
        return nodes::TypeHintValue(nullptr, parameter.Type, nullptr, this);
    if (text::HasFlag(sources, nodes::TypeHintSources::TypeHint) && !parameter.TypeHint.IsNull())
        return nodes::TypeHintValue(nullptr, parameter.TypeHint, nullptr, this);
    return {};
}

std::optional<bool> LibraryFunctionNodeBase::IsPureValue() const {
    if (!annotations_)
        return std::nullopt;
    // The first purity tag decides. A PureTag means true, another tag with the IPureTag interface
    // means false, and no such tag leaves the question open.
    for (const doccomments::CommonTag* tag = annotations_->Entries(); tag; tag = tag->NextTag())
        if (dynamic_cast<const doccomments::IPureTag*>(tag))
            return dynamic_cast<const doccomments::PureTag*>(tag) != nullptr;
    return std::nullopt;
}

nodes::NoReturnFlags LibraryFunctionNodeBase::NoReturnFlags() const {
    // A routine declared never returns can be overridden only by one that
    // also never returns.
    if (returnTypeHint_ == u"never" || returnType_ == u"never")
        return nodes::NoReturnFlags::NeverReturnsHard;
    return nodes::NoReturnFlags::None;
}

// Stops at the first default, so ($a, $b = 1) requires 1. A variadic parameter may receive nothing
// and is skipped without ending the count: ($a, ...$rest, $b) gives 2.
int32_t LibraryFunctionNodeBase::RequiredParamsCount() const {
    int32_t count = 0;
    for (const ParameterNode& parameter : parameters_) {
        if (!parameter.InitialValue.IsNull())
            break;
        if (!parameter.IsVariadic())
            ++count;
    }
    return count;
}

// Names must match exactly. `index` is 0 both for a miss and for the first parameter, so the
// returned bool has to be checked.
bool LibraryFunctionNodeBase::TryGetParamByName(const syntax::VariableName& name, int32_t& index) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        if (!parameters_[i].Name.IsNull() && parameters_[i].Name.View() == name.View()) {
            index = static_cast<int32_t>(i);
            return true;
        }
    }
    index = 0;
    return false;
}

bool LibraryFunctionNodeBase::IsParamByRef(int32_t index) const {
    if (index < 0 || parameters_.empty())
        return false;
    if (index < ParamsCount())
        return parameters_[static_cast<std::size_t>(index)].IsByRef();
    // Extra arguments belong to a trailing variadic parameter: with ($format, &...$vars), index 5
    // is by reference.
    return parameters_.back().IsVariadic() && parameters_.back().IsByRef();
}

// Answers for declared positions only, so an extra argument gives false even when the last
// parameter is variadic.
bool LibraryFunctionNodeBase::IsParamVariadic(int32_t index) const {
    return index >= 0 && index < ParamsCount() && parameters_[static_cast<std::size_t>(index)].IsVariadic();
}

nodes::BaseNode::TypeRefMask
LibraryFunctionNodeBase::GetExpectedParamType(TypeRefContext& table, int32_t index,
                                              const nodes::typeref::ICallSiteContext* callSite) const {
    if (index < 0 || parameters_.empty())
        return TypeRefMask::Mixed();
    std::size_t at = static_cast<std::size_t>(index);
    if (at >= parameters_.size()) {
        if (!parameters_.back().IsVariadic())
            return TypeRefMask::Mixed();
        // From here on `at` names the declared parameter that takes the argument; the fallback
        // gets this position, not the caller's index.
        at = parameters_.size() - 1;
    }
    const ParameterNode& parameter = parameters_[at];
    const SharedString& typeText = DocOrHint(parameter);
    if (typeText.IsEmpty())
        return GetExpectedParamTypeFallback(table, static_cast<int32_t>(at), callSite);
    using controlflow::typeref::TypeRefMaskParser;
    TypeRefMask mask = TypeRefMaskParser::GetTypeMask(table, typeText.View(), nullptr, this, callSite);
    // With parameters after the variadic one, an argument at this position may belong to the next
    // parameter too, so both types are accepted.
    if (parameter.IsVariadic() && at + 1 < parameters_.size()) {
        const SharedString& next = DocOrHint(parameters_[at + 1]);
        if (!next.IsEmpty())
            mask |= TypeRefMaskParser::GetTypeMask(table, next.View(), nullptr, this, callSite);
    } else if (!mask.IsMixed()) {
        // The text null is a default of PHP null, which widens int to int or null; IsNull() on the
        // text means there is no default at all.
        if (text::EqualsIgnoreAsciiCase(parameter.InitialValue.View(), u"null") && !parameter.InitialValue.IsNull())
            mask |= table.GetNullTypeMask();
        // The hint iterable also admits objects, so Traversable is added to whatever the text
        // gave.
        if (parameter.TypeHint == u"iterable")
            mask |= table.GetTypeMask(table.CreateClassTypeRef(controlflow::NameUtils::SpecialNames::Traversable()));
        if (!parameter.IsVariadic())
            return mask;
    }
    // A variadic parameter documented as int[] describes the collected array, while one argument
    // is an int, so the element type is returned. Only documentation is tested: with a bare native
    // array hint each argument is itself an array, and `documented` is then empty.
    std::u16string_view documented = parameter.Type.View();
    if (table.IsArray(mask) && (documented.ends_with(u"[]") || documented.starts_with(u"array")))
        return table.GetElementType(mask);
    return mask;
}

bool LibraryFunctionNodeBase::PostFlow(bool hasGlobalTags, bool analysedIsGlobalCode, TypeRefContext& table,
                                       const nodes::typeref::ICallSiteContext* callSite,
                                       std::vector<nodes::PostFlowAssertion>& result) const {
    return nodes::FlowTroughBehavior::PostFlow(annotations_, nullptr, this, hasGlobalTags, annotations_ != nullptr,
                                               analysedIsGlobalCode, table, callSite, result);
}

bool LibraryFunctionNodeBase::PostFlow(const controlflow::analysis::IRoutine&, TypeRefContext& table,
                                       const nodes::typeref::ICallSiteContext* callSite,
                                       std::vector<nodes::PostFlowAssertion>& result) const {
    // A book or stub describes what a call asserts; it sets no globals of
    // the caller's file, so the caller's kind does not matter.
    return PostFlow(false, false, table, callSite, result);
}

bool LibraryFunctionNodeBase::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                                 const nodes::typeref::ICallSiteContext* callSite,
                                                 TypeRefMask& mask) const {
    for (const auto& argument : typeArguments_) {
        if (argument->Name().View() != templateName.View())
            continue;
        const TypeAliasRef::TypeRef* reference = argument->AsTypeRef();
        // An imported type reference is answered with mixed; any other argument, including one
        // that is no type reference, is converted to a mask.
        mask = reference && reference->IsImported()
                   ? TypeRefMask::Mixed()
                   : controlflow::typeref::TypeRefContextExtensions::GetTypeMask(table, argument.get(), callSite);
        return true;
    }
    // A miss leaves a default mask, not mixed, so callers have to check the result first.
    mask = TypeRefMask();
    return false;
}

std::u16string LibraryFunctionNodeBase::ToString() const {
    std::u16string text(u"Library: ");
    text += nodes::FunctionHelpers::HeaderString(*this, nodes::FunctionHelpers::HeaderOptions{});
    return text;
}

void LibraryFunctionNodeBase::GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target,
                                           int32_t& line) const {
    LibraryCodeGenerator::GenerateRoutine(*this, lines, target, line);
}

} // namespace quorvale::php::library
