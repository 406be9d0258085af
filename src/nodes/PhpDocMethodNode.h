// A method declared only by a `@method` tag of a class's doc comment.
#pragma once

#include "nodes/BaseNode.h"
#include "syntax/Name.h"
#include "syntax/QualifiedName.h"

namespace quorvale::php::doccomments {
class MethodTag;
}

namespace quorvale::php::syntax::ast {
class FormalParam;
}

namespace quorvale::php::nodes {

class BaseAstNode;

// A view over a tag rather than a copy of it: the node owns neither the declaring type nor the
// tag, and both must outlive it. Only the names are stored by value.
class PhpDocMethodNode final : public BaseNode, public virtual IMethodNode, public INodeFromDocComment {
public:
    /// `type` is the declaring type's node (an `ITableType`); the tag lives
    /// in its doc block.
    PhpDocMethodNode(const BaseAstNode* type, const doccomments::MethodTag& tag);

    const doccomments::MethodTag& Tag() const noexcept { return tag_; }
    const BaseAstNode* DeclaringType() const noexcept { return type_; }

    text::SharedString Name() const override { return name_.Value(); }
    NodeKind Kind() const override { return NodeKind::Method; }
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }
    bool TryGetSummary(text::SharedString& summary) const override;
    std::shared_ptr<const INodeSpan> NodeSpan() const override;

    syntax::PhpMemberAttributes MemberAttributes() const override;
    const syntax::Name& MemberName() const override { return name_; }
    const tables::ITableType* MemberOf() const override { return memberOf_; }

    // Keeps the type as the tag writes it. The overload with a TypeRefContext resolves it to a
    // mask and can also take the call site into account.
    TypeHintValue GetReturnType(TypeHintSources sources) const override;
    text::SharedString ReturnSummary() const override { return {}; }
    text::SharedString GetParameterName(int32_t index) const override;
    TypeHintValue GetParameterType(int32_t index, TypeHintSources sources) const override;
    text::SharedString GetParameterSummary(int32_t) const override { return {}; }
    text::SharedString GetParameterInitValue(int32_t index) const override;

    TypeRefMask GetReturnType(TypeRefContext& table, const typeref::ICallSiteContext* callSite,
                              const typeref::AnalysisContext& analysis) const override;
    bool ReturnsStatic() const override;
    bool ReturnsByRef() const override;
    // Constant: no purity information is read from the tag.
    bool IsPure() const override { return false; }
    nodes::NoReturnFlags NoReturnFlags() const override;
    int32_t ParamsCount() const override;
    // Number of leading parameters that a call must supply, which can be less than the number
    // without a default.
    int32_t RequiredParamsCount() const override;
    /// Index 0 with false when no parameter has the name.
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override;
    // Mixed when the parameter does not exist or has no type hint.
    TypeRefMask GetExpectedParamType(TypeRefContext& table, int32_t index,
                                     const typeref::ICallSiteContext* callSite) const override;
    bool IsParamByRef(int32_t index) const override;
    bool IsParamVariadic(int32_t index) const override;
    typeref::TypeAliasRefs TypeArguments() const override { return {}; }

    /// A `with...` method of a trait that builds: it returns the calling type.
    bool IsWellKnownReturningStatic() const;

    const INodeFromDocComment* AsFromDocComment() const override { return this; }
    const tables::ITableTypeMember* AsTypeMember() const override { return this; }

private:
    // Null for an index outside the list or a tag without a parameter list; the parameter queries
    // rely on this instead of checking bounds themselves.
    const syntax::ast::FormalParam* Parameter(int32_t index) const;
    const syntax::NamingContext* Naming() const;

    // Not owned and allowed to be null; the methods that use it test for that or pass it through a
    // dynamic_cast.
    const BaseAstNode* type_;
    // The same object as type_, cast once in the constructor; null when it is not an ITableType.
    const tables::ITableType* memberOf_;
    // A reference, so the node cannot outlive the doc block that holds the tag.
    const doccomments::MethodTag& tag_;
    // Must stay declared before qualifiedName_, which is initialized from it; members are
    // initialized in declaration order.
    syntax::Name name_;
    syntax::QualifiedName qualifiedName_;
};

} // namespace quorvale::php::nodes
