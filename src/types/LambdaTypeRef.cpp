#include "types/LambdaTypeRef.h"

#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "types/IRoutine.h"
#include "types/PHPDoc.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefMaskParser.h"

#include <algorithm>

namespace quorvale::php::controlflow::typeref {

namespace {

const LambdaTypeRef::Parameters& EmptyParameters() {
    static const LambdaTypeRef::Parameters empty = std::make_shared<const std::vector<LambdaTypeRef::ParameterInfo>>();
    return empty;
}

bool IsVoidOrMixed(TypeRefMask mask) noexcept {
    return mask.IsVoid() || mask.IsMixed();
}

} // namespace

LambdaTypeRef::LambdaTypeRef(const TypeRefContext* owner, Parameters parameters, bool returnsByRef,
                             TypeRefMask thisType, TypeRefMask returnType)
    : ITypeRef(TypeRefKind::Lambda, ObjectFlag | LambdaFlag, PhpTypeCode::Callable), owner_(owner),
      parameters_(parameters ? std::move(parameters) : EmptyParameters()), thisType_(thisType), returnType_(returnType),
      returnsByRef_(returnsByRef) {}

std::shared_ptr<const LambdaTypeRef> LambdaTypeRef::Create(const TypeRefContext* owner, TypeRefMask returnType,
                                                           TypeRefMask thisType,
                                                           std::span<const ParameterEntry> parameters) {
    size_t first = 0;
    if (!parameters.empty() && parameters.front().Name && *parameters.front().Name == u"this") {
        thisType = parameters.front().Type;
        first = 1;
    }
    auto list = std::make_shared<std::vector<ParameterInfo>>();
    list->reserve(parameters.size() - first);
    for (size_t i = first; i < parameters.size(); ++i) {
        const ParameterEntry& entry = parameters[i];
        const std::u16string_view name = entry.Name ? *entry.Name : std::u16string_view();
        if (IsVoidOrMixed(thisType) && name == u"this")
            thisType = entry.Type;
        list->push_back(
            {static_cast<uint8_t>(entry.Flags & ParameterInfo::Variadic), text::SharedString::Make(name), entry.Type});
    }
    if (returnType.IsUninitialized())
        returnType = TypeRefMask::Mixed();
    return std::make_shared<LambdaTypeRef>(owner, std::move(list), false, thisType, returnType);
}

std::shared_ptr<const LambdaTypeRef>
LambdaTypeRef::CreateCallableConvert(TypeRefContext& table, TypeRefMask returnType,
                                     const nodes::tables::ITableFunction& function,
                                     const nodes::typeref::ICallSiteContext* callSite) {
    const nodes::IFunctionNode* node = function.AsFunctionNode();
    const int32_t count = function.ParamsCount();
    auto list = std::make_shared<std::vector<ParameterInfo>>();
    list->reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const auto flags = static_cast<uint8_t>((function.IsParamVariadic(i) ? ParameterInfo::Variadic : 0) |
                                                (function.IsParamByRef(i) ? ParameterInfo::ByRef : 0) |
                                                (i >= function.RequiredParamsCount() ? ParameterInfo::Optional : 0));
        list->push_back({flags, node ? node->GetParameterName(i) : text::SharedString(),
                         function.GetExpectedParamType(table, i, callSite)});
    }
    return std::make_shared<LambdaTypeRef>(&table, std::move(list), false, TypeRefMask::Mixed(), returnType);
}

std::shared_ptr<const LambdaTypeRef>
LambdaTypeRef::FromLambdaExpression(TypeRefContext& table, const controlflow::analysis::IRoutine& routine,
                                    TypeRefMask returnType, const syntax::ast::LambdaFunctionExpr& lambda) {
    namespace ast = syntax::ast;
    const auto* block =
        dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(&lambda));
    auto list = std::make_shared<std::vector<ParameterInfo>>();
    int32_t index = 0;
    for (const ast::FormalParam* parameter : lambda.Signature().Parameters) {
        if (!parameter || parameter->Name().View().empty())
            continue;
        TypeRefMask type = TypeRefMask::Mixed();
        const auto* tag = PHPDoc::GetParamTag(block, index, parameter->Name().View());
        if (tag && !tag->TypeName().IsEmpty())
            type = TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), routine.NamingCtx(), &routine);
        else if (parameter->TypeHint())
            type = table.GetTypeMask(parameter->TypeHint(), &routine, nullptr);
        list->push_back(
            {static_cast<uint8_t>((parameter->ParamFlags() & (ParameterInfo::ByRef | ParameterInfo::Variadic)) |
                                  (parameter->DefaultValue() ? ParameterInfo::Optional : 0)),
             text::SharedString::Make(parameter->Name().View()), type});
        ++index;
    }
    return std::make_shared<LambdaTypeRef>(&table, std::move(list), lambda.Signature().ReturnsByReference,
                                           TypeRefMask::Mixed(), returnType);
}

const syntax::QualifiedName& LambdaTypeRef::ClosureName() {
    static const syntax::QualifiedName name{syntax::Name(std::u16string_view(u"Closure"))};
    return name;
}

int32_t LambdaTypeRef::RequiredParamsCount() const {
    // Up to the last parameter without a default; a variadic one ends the list.
    const auto& list = *parameters_;
    int32_t count = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Flags & ParameterInfo::Variadic)
            break;
        if (!(list[i].Flags & ParameterInfo::Optional))
            count = static_cast<int32_t>(i) + 1;
    }
    return count;
}

bool LambdaTypeRef::TryGetParamByName(std::u16string_view name, int32_t& index) const noexcept {
    const auto& list = *parameters_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name.View() == name) {
            index = static_cast<int32_t>(i);
            return true;
        }
    }
    index = -1;
    return false;
}

TypeRefMask LambdaTypeRef::GetParameterType(int32_t index) const noexcept {
    const auto& list = *parameters_;
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        return list[static_cast<size_t>(index)].Type;
    if (index >= 0 && !list.empty() && (list.back().Flags & ParameterInfo::Variadic))
        return list.back().Type;
    return TypeRefMask::Mixed();
}

TypeRefMask LambdaTypeRef::GetExpectedParamType(TypeRefContext& table, int32_t index,
                                                const nodes::typeref::ICallSiteContext*) const {
    const TypeRefMask type = GetParameterType(index);
    return owner_ ? table.AddToContext(*owner_, type, 0) : type;
}

text::SharedString LambdaTypeRef::GetParameterName(int32_t index) const {
    const auto& list = *parameters_;
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].Name
                                                                  : text::SharedString();
}

text::SharedString LambdaTypeRef::Name() const {
    static const text::SharedString name = text::SharedString::Make(u"Closure");
    return name;
}

nodes::TypeHintValue LambdaTypeRef::HintOf(TypeRefMask mask, nodes::TypeHintSources sources) const {
    if (sources == nodes::TypeHintSources::None || mask.IsVoid() || mask.IsMixed() || !owner_)
        return {};
    const std::u16string text = owner_->ToString(mask, true, false, true, 0, nullptr, 0, 3);
    return nodes::TypeHintValue(nullptr, text::SharedString::Make(text), nullptr, nullptr);
}

nodes::TypeHintValue LambdaTypeRef::GetReturnType(nodes::TypeHintSources sources) const {
    return HintOf(returnType_, sources);
}

nodes::TypeHintValue LambdaTypeRef::GetParameterType(int32_t index, nodes::TypeHintSources sources) const {
    return HintOf(GetParameterType(index), sources);
}

bool LambdaTypeRef::EqualsTyped(const ITypeRef& other) const noexcept {
    const LambdaTypeRef* l = other.As<LambdaTypeRef>();
    if (!l || l->returnType_ != returnType_ || l->thisType_ != thisType_)
        return false;
    return l->parameters_ == parameters_ || *l->parameters_ == *parameters_;
}

ITypeRefPtr LambdaTypeRef::TransferTyped(const TypeRefContext& source, TypeRefContext& target, int32_t depth) const {
    if (&source == &target)
        return Self();
    const auto& list = *parameters_;
    if (IsVoidOrMixed(returnType_) && IsVoidOrMixed(thisType_) && list.empty())
        return Self();
    Parameters parameters = parameters_;
    if (!std::all_of(list.begin(), list.end(), [](const ParameterInfo& p) { return IsVoidOrMixed(p.Type); })) {
        auto copy = std::make_shared<std::vector<ParameterInfo>>(list);
        // Parameter types start over at depth 0, as a declaration's signature would.
        for (ParameterInfo& p : *copy)
            p.Type = target.AddToContext(source, p.Type, 0);
        parameters = std::move(copy);
    }
    return std::make_shared<LambdaTypeRef>(&target, std::move(parameters), returnsByRef_,
                                           target.AddToContext(source, thisType_, depth + 1),
                                           target.AddToContext(source, returnType_, depth + 1));
}

} // namespace quorvale::php::controlflow::typeref
