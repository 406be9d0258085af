#include "types/FunctionCallContext.h"

#include "text/Exceptions.h"
#include "types/BoundClassRefNode.h"
#include "types/ClassRefNode.h"
#include "types/MergedFunction.h"

namespace quorvale::php::controlflow::typeref {

FunctionCallContext::FunctionCallContext(std::shared_ptr<const ITableFunction> function,
                                         std::shared_ptr<const ITables> tables, ClassRefNode* callingTypeNode,
                                         ClassRefNode* selfNode, std::vector<CallArgument> arguments,
                                         TypeRefContext* ctx, nodes::typeref::AnalysisContext analysis)
    : function_(std::move(function)), tables_(std::move(tables)), callingTypeNode_(callingTypeNode),
      selfNode_(selfNode), arguments_(std::move(arguments)), ctx_(ctx), analysis_(analysis) {
    if (!function_)
        throw ArgumentNullException("function");
    if (!tables_)
        throw ArgumentNullException("tables");
    if (!ctx_)
        throw ArgumentNullException("ctx");
}

TemplateBindings& FunctionCallContext::Bindings() const {
    if (!bindings_)
        bindings_ = std::make_unique<TemplateBindings>();
    return *bindings_;
}

bool FunctionCallContext::IsCallableConvert() const noexcept {
    return arguments_.size() == 1 && (arguments_[0].Flags & CallArgument::CallableConvertFlag) != 0;
}

std::optional<syntax::QualifiedName> FunctionCallContext::GetCallingTypeName() const {
    if (!callingTypeNode_)
        return std::nullopt;
    return callingTypeNode_->QualifiedName();
}

std::size_t FunctionCallContext::GetHashCode() const noexcept {
    return std::hash<const void*>()(function_.get()) ^ 0x7bu;
}

bool FunctionCallContext::TryGetRecorded(const syntax::Name& name, TypeRefContext& table, TypeRefMask& mask) const {
    if (!bindings_)
        return false;
    auto found = bindings_->find(name);
    if (found == bindings_->end())
        return false;
    mask = table.AddToContext(*ctx_, found->second, 0);
    return true;
}

TypeRefMask FunctionCallContext::BindTypeRefMask(TypeRefContext& table, const ClassRefNode* node,
                                                 TypeRefMask defaultMask,
                                                 std::span<const TypeRefMask> typeArguments) const {
    if (!node)
        return defaultMask;
    const auto parameters = node->TypeArguments();
    const bool hasRecorded = bindings_ && !bindings_->empty();
    if ((hasRecorded || !typeArguments.empty()) && !parameters.empty()) {
        const BoundClassRefNode* boundNode = node->AsBound();
        std::vector<TypeRefMask> values;
        bool bound = false;
        for (std::size_t j = 0; j < parameters.size(); ++j) {
            const auto& alias = parameters[j];
            // A plain alias takes no argument but keeps its place, so the
            // j-th explicit argument always meets the j-th entry.
            if (!alias || !alias->IsTemplate())
                continue;
            TypeRefMask selected;
            if (j < typeArguments.size() && !table.IsTypeArgument(typeArguments[j], selected)) {
                values.push_back(typeArguments[j]);
                bound = true;
                continue;
            }
            TypeRefMask value = TypeRefMask::Mixed();
            bool concrete = false;
            TypeRefMask fromNode;
            if (boundNode && boundNode->TryBindTemplateType(alias->Name(), table, fromNode)) {
                value = fromNode;
                concrete = !table.IsTypeArgument(fromNode, selected);
            }
            TypeRefMask recorded;
            if (!concrete && TryGetRecorded(alias->Name(), table, recorded)) {
                value = recorded;
                bound = true;
            }
            values.push_back(value);
        }
        if (bound) {
            const syntax::QualifiedName& name = node->QualifiedName();
            if (name.IsSimpleName() && name.Name().IsReservedClassName())
                return table.GetTypeMaskOfReservedClassName(name.Name(), this, this, values);
            const int32_t index = table.AddToContext(table.CreateClassTypeRef(name, values));
            return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
        }
    }
    return node->GetTypeRefMask(table);
}

TypeRefMask FunctionCallContext::GetCallingTypeRef(TypeRefContext& table,
                                                   std::span<const TypeRefMask> typeArguments) const {
    return BindTypeRefMask(table, callingTypeNode_, TypeRefMask(), typeArguments);
}

TypeRefMask FunctionCallContext::GetSelfTypeRef(TypeRefContext& table) const {
    if (!selfNode_)
        return TypeRefMask();
    // Code of a trait runs in every class that uses it.
    if (selfNode_->IsTrait())
        return TypeRefMask::Mixed();
    return BindTypeRefMask(table, selfNode_, TypeRefMask(), {}).WithSubclasses(false);
}

TypeRefMask FunctionCallContext::GetParentTypeRef(TypeRefContext& table) const {
    return selfNode_ ? selfNode_->GetParentTypeRef(table) : TypeRefMask();
}

bool FunctionCallContext::TryGetTypeArgument(TypeRefContext& table, const syntax::Name& templateName,
                                             const nodes::typeref::ICallSiteContext* callSite,
                                             TypeRefMask& mask) const {
    if (const auto* own = function_->AsTypeContext();
        own && own->TryGetTypeArgument(table, templateName, callSite, mask))
        return true;
    std::span<const std::shared_ptr<const ITableFunction>> parts;
    if (analysis::tables::MergedFunction::IsMerged(function_.get(), parts))
        for (const auto& part : parts)
            if (const auto* context = part ? part->AsTypeContext() : nullptr;
                context && context->TryGetTypeArgument(table, templateName, callSite, mask))
                return true;
    if (selfNode_ && selfNode_->Declaration() &&
        selfNode_->Declaration()->TryGetTypeArgument(table, templateName, callSite, mask))
        return true;
    mask = TypeRefMask();
    return false;
}

bool FunctionCallContext::TryBindTemplateType(const syntax::Name& templateName, TypeRefContext& table,
                                              TypeRefMask& mask) const {
    if (TryGetRecorded(templateName, table, mask))
        return true;
    if (selfNode_) {
        if (const BoundClassRefNode* bound = selfNode_->AsBound();
            bound && bound->TryBindTemplateType(templateName, table, mask))
            return true;
        if (selfNode_->Declaration() &&
            selfNode_->Declaration()->TryGetTypeArgument(table, templateName, nullptr, mask))
            return true;
    }
    mask = TypeRefMask();
    return false;
}

} // namespace quorvale::php::controlflow::typeref
