/*
 * Gives the semantic model a factory for library-backed field, method and aliased method nodes.
 * CreateLibraryField and CreateLibraryMethod fill a local manual model, build a node from it and
 * return a shared pointer that also holds the owner of the parent. CreateAliasedMethod instead
 * wraps a method that already exists. InstallSemanticModelHooks registers the one factory object.
 */
#include "library/SemanticModelHooks.h"

#include "library/manual/model/ConstantOrProperty.h"
#include "library/manual/model/Function.h"
#include "library/nodes/AliasedMethodNode.h"
#include "library/nodes/LibraryFieldNode.h"
#include "library/nodes/LibraryMethodNode.h"
#include "nodes/SemanticModelHooks.h"

namespace quorvale::php::library {

namespace {

using manual::model::MemberAttributes;

// A node made on demand that keeps the declaration owning its parent alive.
template <class TNode>
struct Kept {
    template <class TModel>
    Kept(std::shared_ptr<const void> owner, const TModel& model, const nodes::BaseNode* parent)
        : Owner(std::move(owner)), Node(model, parent) {}
    // Declared before Node so that it is destroyed after it: the parent's owner is still held
    // while the node goes away.
    std::shared_ptr<const void> Owner;
    TNode Node;
};

class LibrarySemanticModelFactory final : public nodes::ISemanticModelFactory {
public:
    std::shared_ptr<const nodes::IFieldNode> CreateLibraryField(std::shared_ptr<const void> keepAlive,
                                                                const nodes::BaseNode* parent, std::u16string_view name,
                                                                int32_t attributes,
                                                                std::optional<std::u16string> typeText) const override {
        manual::model::ConstantOrProperty model;
        model.Name = std::u16string(name);
        // The cast checks nothing, so the caller must pass bits that already have the meaning of
        // MemberAttributes.
        model.Attributes = static_cast<MemberAttributes>(attributes);
        model.Type = std::move(typeText);
        auto kept = std::make_shared<const Kept<LibraryFieldNode>>(std::move(keepAlive), model, parent);
        // The aliasing constructor points at Node but shares ownership of the whole Kept. As long
        // as a caller holds the field, the owner is held too; a pointer to the node alone would
        // lose it.
        return std::shared_ptr<const nodes::IFieldNode>(kept, &kept->Node);
    }

    std::shared_ptr<const nodes::IMethodNode>
    CreateLibraryMethod(std::shared_ptr<const void> keepAlive, const nodes::BaseNode* parent, std::u16string_view name,
                        int32_t attributes, std::vector<nodes::LibraryParameterSpec> parameters,
                        std::optional<std::u16string> returnType) const override {
        manual::model::Function model;
        model.Name = std::u16string(name);
        model.Attributes = static_cast<MemberAttributes>(attributes);
        model.ReturnType = std::move(returnType);
        // Without parameters the list stays unset, which is not the same as a list that is present
        // but empty.
        if (!parameters.empty()) {
            model.Parameters.emplace();
            // The specs were taken by value, so their strings can be moved out through a non-const
            // reference.
            for (nodes::LibraryParameterSpec& parameter : parameters) {
                manual::model::FunctionParameter& entry = model.Parameters->emplace_back();
                entry.Name = std::move(parameter.Name);
                // An empty hint means no type, so TypeHint keeps its default state instead of
                // receiving an empty text.
                if (!parameter.TypeHint.empty())
                    entry.TypeHint = std::move(parameter.TypeHint);
            }
        }
        auto kept = std::make_shared<const Kept<LibraryMethodNode>>(std::move(keepAlive), model, parent);
        return std::shared_ptr<const nodes::IMethodNode>(kept, &kept->Node);
    }

    std::shared_ptr<const nodes::IMethodNode>
    CreateAliasedMethod(std::shared_ptr<const nodes::IMethodNode> method, text::SharedString name,
                        std::optional<syntax::PhpMemberAttributes> memberFlags,
                        std::shared_ptr<const nodes::tables::ITableType> containingType,
                        std::shared_ptr<const nodes::tables::ITableType> traitType,
                        nodes::typeref::QualifiedNameSpec traitUse,
                        const syntax::NamingContext* naming) const override {
        // A null method gives a null result, so callers can pass on a failed lookup but must check
        // what they get back.
        if (!method)
            return nullptr;
        return std::make_shared<const AliasedMethodNode>(std::move(method), std::move(name), memberFlags, std::nullopt,
                                                         std::move(containingType), std::move(traitType),
                                                         std::move(traitUse), naming);
    }
};

} // namespace

void InstallSemanticModelHooks() {
    // A static local is initialised once, even when several threads arrive together, and it lives
    // until the program ends. The installed pointer therefore outlasts this call, and repeated
    // calls install the same address.
    static const LibrarySemanticModelFactory factory;
    nodes::SemanticModelHooks::Install(&factory);
}

} // namespace quorvale::php::library
