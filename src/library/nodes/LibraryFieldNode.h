// A property of a library type.
#pragma once

#include "library/manual/model/ConstantOrProperty.h"
#include "library/nodes/BaseLibraryNode.h"

namespace quorvale::php::library {

class LibraryFieldNode final : public BaseLibraryNode, public virtual nodes::IFieldNode {
public:
    LibraryFieldNode(const manual::model::ConstantOrProperty& model, const nodes::BaseNode* parent);

    text::SharedString Name() const override { return name_.Value(); }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Field; }
    /// The owning library type's.
    const LibraryNodeCompatibility* Compatibility() const override;
    /// Its doc comment and "[readonly ]visibility $name[ = value];".
    void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const override;

    syntax::PhpMemberAttributes MemberAttributes() const override { return attributes_; }
    const syntax::Name& MemberName() const override { return name_; }
    const nodes::tables::ITableType* MemberOf() const override { return owner_; }
    text::SharedString VariableKeyword() const override { return {}; }
    text::SharedString InitialValue() const override { return value_; }
    const text::SharedString& TypeText() const noexcept { return type_; }

    /// The type text read in the owning type, with the hint bit; mixed
    /// without a type text.
    TypeRefMask GetExpectedType(TypeRefContext& table, const nodes::typeref::ICallSiteContext* callSite,
                                int32_t flags) const override;

private:
    syntax::Name name_;
    text::SharedString type_;
    text::SharedString value_;
    const nodes::tables::ITableType* owner_;
    syntax::PhpMemberAttributes attributes_;
};

} // namespace quorvale::php::library
