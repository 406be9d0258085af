// The members every enum has without declaring them: the `name` property and
// the `cases` method, and for a backed enum also the `value` property and the
// `from` and `tryFrom` methods.
#pragma once

#include "nodes/TypeNodeExtension.h"

#include <memory>
#include <string>

namespace quorvale::php::nodes {

class BaseAstNode;
class BaseNode;

class TypeNodeEnum final : public TypeNodeExtension {
public:
    /// What keeps `node` alive while a member made for it is held.
    using KeepAlive = std::shared_ptr<const void> (*)(const BaseNode& node);

    /// `node` is the enum's declaration node; it must outlive the extension.
    TypeNodeEnum(const BaseAstNode& node, std::unique_ptr<const TypeNodeExtension> next);
    /// An enum declared elsewhere (a library type): `keepAlive` gives the
    /// owner of `node` each time a member is made.
    TypeNodeEnum(const BaseNode& node, KeepAlive keepAlive, std::unique_ptr<const TypeNodeExtension> next);

    /// Puts a new enum extension in front of `head` when `node` is an enum.
    static void CreateIfAppliable(const BaseAstNode& node, std::unique_ptr<const TypeNodeExtension>& head);
    static void CreateIfAppliable(const BaseNode& node, KeepAlive keepAlive,
                                  std::unique_ptr<const TypeNodeExtension>& head);

    /// The backing type as written ("int", "string"); false for a pure enum.
    /// A source enum reads its declaration, any other type the type argument
    /// of its `BackedEnum` interface.
    static bool TryResolveBackingType(const tables::ITableType& type, std::u16string& backingType);

    // Made on every call: the nodes are small, and enums are rarely asked.
    NodeList<IMethodNode> GetMethods(MemberQueryFlags flags) const override;
    NodeList<IFieldNode> GetFields(MemberQueryFlags flags) const override;
    std::shared_ptr<const tables::ITableFunction> TryGetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const tables::ITableField> TryGetField(const syntax::VariableName& name) const override;

private:
    std::shared_ptr<const IFieldNode> CreateField(std::u16string_view name, bool withBackingType) const;
    std::shared_ptr<const IMethodNode> CreateMethod(std::u16string_view name) const;
    const tables::ITableType& Type() const;

    const BaseNode& node_;
    KeepAlive keepAlive_;
};

} // namespace quorvale::php::nodes
