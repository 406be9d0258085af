// A global variable the program declares itself, and the superglobals.
#pragma once

#include "library/nodes/BaseLibraryNode.h"

#include <functional>

namespace quorvale::php::library {

class LibraryVariableNode : public BaseLibraryNode, public virtual nodes::IVariableNode {
public:
    LibraryVariableNode(std::u16string_view name, std::optional<std::u16string> type,
                        std::function<text::SharedString()> summary, const nodes::BaseNode* parent,
                        std::optional<std::u16string> availableRange, std::optional<std::u16string> deprecatedFrom);

    text::SharedString Name() const override { return name_; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Variable; }
    const LibraryNodeCompatibility* Compatibility() const override { return compatibility_; }
    /// Variables have no generated source: fails with a not-supported error.
    void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const override;
    text::SharedString VariableKeyword() const override { return {}; }
    text::SharedString InitialValue() const override { return {}; }
    const text::SharedString& TypeText() const noexcept { return type_; }

    /// The type text read outside any declaration, with the hint bit.
    TypeRefMask GetExpectedType(TypeRefContext& table, const nodes::typeref::ICallSiteContext* callSite,
                                int32_t flags) const override;

private:
    text::SharedString name_;
    text::SharedString type_;
    const LibraryNodeCompatibility* compatibility_;
};

class BuiltinVariableNode final : public LibraryVariableNode {
public:
    using LibraryVariableNode::LibraryVariableNode;
};

} // namespace quorvale::php::library
