// What the editor features ask of a declaration: its name, kind, summary,
// place, documentation and, for routines and types, their signatures and
// members.
//
// Strings are `text::SharedString`; the missing string stands for "none".
// Ownership follows the tables (TableInterfaces.h): computed sequences of
// nodes come back as `NodeList`s of shared nodes, stored ones as spans.
//
// Capabilities: `INode` offers one `As...` accessor per narrower interface,
// null by default. The node interfaces below override the accessor of their
// own kind with `this`; a node class that also implements one of the mixin
// interfaces without an `INode` base (`IHasSummary`, `INodePlatform`,
// `IClassWithMixins`, ...) overrides that accessor itself. Callers ask the
// accessor (or `Kind`), never cast.
#pragma once

#include "syntax/ShortPosition.h"
#include "text/SharedString.h"
#include "text/Span.h"
#include "types/nodes/MemberQueryFlags.h"
#include "types/nodes/NodeKind.h"
#include "types/nodes/PositionRange.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeHintSources.h"
#include "types/nodes/TypeHintValue.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::php::ast::docblock {
class IDocBlock;
}

namespace quorvale::php::syntax::ast {
class GlobalCode;
class LangElement;
class TypeDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
struct MixinClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::nodes::environments {
class IPhpEnvironment;
}

namespace quorvale::php::nodes {

class IAliasedNode;
class IAliasedTypeNode;
class IClassWithMixins;
class IConstantNode;
class IEnumCaseNode;
class IFieldNode;
class IFunctionNode;
class IHasSummary;
class IKeywordNode;
class IMethodNode;
class INodeFromDocComment;
class INodePlatform;
class INodeWithCompletionProperties;
class INodeWithCompletionText;
class INodeWithDocBlock;
class INodeWithElement;
class INodeWithHelp;
class INodeWithQualifiedName;
class INodeWithSeeAlso;
class INodeWithSnippet;
class INodeWithSpan;
class INodeWithThrows;
class INodeWithTypeString;
class ITypeNode;
class ITypeNodeEx;
class ITypeNodeWithTraits;
class IVariableNode;

/// The context a keyword is offered in; the completion defines it.
class IKeywordContext;

template <class T>
using NodeList = std::vector<std::shared_ptr<const T>>;

class IHasName {
public:
    virtual ~IHasName() = default;
    virtual text::SharedString Name() const = 0;
};

class INode : public virtual IHasName {
public:
    /// The short description, or missing.
    virtual text::SharedString Summary() const = 0;
    virtual NodeKind Kind() const = 0;

    virtual const INodeWithSpan* AsNodeWithSpan() const { return nullptr; }
    virtual const INodeWithHelp* AsNodeWithHelp() const { return nullptr; }
    virtual const INodeWithSeeAlso* AsNodeWithSeeAlso() const { return nullptr; }
    virtual const INodeWithThrows* AsNodeWithThrows() const { return nullptr; }
    virtual const INodeWithDocBlock* AsNodeWithDocBlock() const { return nullptr; }
    virtual const INodeWithSnippet* AsNodeWithSnippet() const { return nullptr; }
    virtual const INodeWithElement* AsNodeWithElement() const { return nullptr; }
    virtual const INodeWithQualifiedName* AsNodeWithQualifiedName() const { return nullptr; }
    virtual const INodeWithCompletionText* AsNodeWithCompletionText() const { return nullptr; }
    virtual const INodeWithTypeString* AsNodeWithTypeString() const { return nullptr; }
    virtual const IKeywordNode* AsKeyword() const { return nullptr; }
    virtual const IVariableNode* AsVariable() const { return nullptr; }
    virtual const IFieldNode* AsField() const { return nullptr; }
    virtual const IConstantNode* AsConstant() const { return nullptr; }
    virtual const IEnumCaseNode* AsEnumCase() const { return nullptr; }
    virtual const IFunctionNode* AsFunction() const { return nullptr; }
    virtual const IMethodNode* AsMethod() const { return nullptr; }
    virtual const ITypeNode* AsType() const { return nullptr; }
    virtual const ITypeNodeWithTraits* AsTypeWithTraits() const { return nullptr; }
    virtual const IAliasedTypeNode* AsAliasedType() const { return nullptr; }
    // The mixins without an INode base.
    virtual const IHasSummary* AsHasSummary() const { return nullptr; }
    virtual const INodeWithCompletionProperties* AsNodeWithCompletionProperties() const { return nullptr; }
    virtual const INodePlatform* AsPlatform() const { return nullptr; }
    virtual const IClassWithMixins* AsClassWithMixins() const { return nullptr; }
    virtual const IAliasedNode* AsAliased() const { return nullptr; }
    virtual const INodeFromDocComment* AsFromDocComment() const { return nullptr; }
    virtual const ITypeNodeEx* AsTypeNodeEx() const { return nullptr; }
};

class IHasSummary {
public:
    virtual ~IHasSummary() = default;
    virtual bool TryGetSummary(text::SharedString& summary) const = 0;
};

/// Where a declaration is.
class INodeSpan {
public:
    virtual ~INodeSpan() = default;
    virtual text::SharedString FileName() const = 0;
    virtual syntax::ShortPosition Position() const = 0;
    /// The position in the physical file; differs from `Position` for PHP
    /// embedded in another document.
    virtual syntax::ShortPosition PositionInFile() const = 0;
    virtual PositionRange RangeInFile() const = 0;
    /// A span into generated source text of built-in declarations.
    virtual bool IsPseudoCode() const = 0;
};

/// Makes the span of a declaration of one syntax tree.
class INodeSpanFactory {
public:
    virtual ~INodeSpanFactory() = default;
    virtual std::shared_ptr<const INodeSpan> CreateSpanRef(const syntax::ast::GlobalCode& root,
                                                           syntax::Span span) const = 0;
};

/// Maps projected PHP back to the text of the host document.
class ISpanMapping {
public:
    virtual ~ISpanMapping() = default;
    virtual bool TryGetSourceText(std::u16string& text) const = 0;
};

class INodeWithSpan : public virtual INode {
public:
    virtual std::shared_ptr<const INodeSpan> NodeSpan() const = 0;

    const INodeWithSpan* AsNodeWithSpan() const override { return this; }
};

class INodeWithHelp : public virtual INode {
public:
    /// The address of the online help page, or missing.
    virtual text::SharedString F1HelpUrl() const = 0;

    const INodeWithHelp* AsNodeWithHelp() const override { return this; }
};

class INodeWithSeeAlso : public virtual INode {
public:
    /// The cross references of the documentation.
    virtual std::vector<text::SharedString> SeeAlso() const = 0;

    const INodeWithSeeAlso* AsNodeWithSeeAlso() const override { return this; }
};

class INodeWithThrows : public virtual INode {
public:
    /// (exception type text, description text) of each throws tag, in order.
    virtual std::vector<std::pair<text::SharedString, text::SharedString>> Exceptions() const = 0;

    const INodeWithThrows* AsNodeWithThrows() const override { return this; }
};

class INodeWithDocBlock : public virtual INode {
public:
    /// Null without a doc comment; valid while the node is held.
    virtual const ast::docblock::IDocBlock* DocBlock() const = 0;

    const INodeWithDocBlock* AsNodeWithDocBlock() const override { return this; }
};

class INodeWithSnippet : public virtual INode {
public:
    /// The editor snippet that completion inserts.
    virtual text::SharedString Snippet() const = 0;

    const INodeWithSnippet* AsNodeWithSnippet() const override { return this; }
};

class INodeWithElement : public virtual INode {
public:
    /// The syntax element behind the node; valid while the node is held.
    virtual const syntax::ast::LangElement* Element() const = 0;

    const INodeWithElement* AsNodeWithElement() const override { return this; }
};

class INodeWithQualifiedName : public virtual INode, public virtual tables::ITableWithQualifiedName {
public:
    const INodeWithQualifiedName* AsNodeWithQualifiedName() const override { return this; }
};

class INodeWithCompletionText : public virtual INode {
public:
    /// The text completion inserts, and what it replaces.
    virtual text::SharedString Replacement() const = 0;
    virtual syntax::Span ReplacementSpan() const = 0;

    const INodeWithCompletionText* AsNodeWithCompletionText() const override { return this; }
};

class INodeWithTypeString : public virtual INode {
public:
    /// The type shown next to the name.
    virtual text::SharedString TypeString() const = 0;

    const INodeWithTypeString* AsNodeWithTypeString() const override { return this; }
};

/// Extra properties of a completion item; the completion gives it members.
class INodeWithCompletionProperties {
public:
    virtual ~INodeWithCompletionProperties() = default;
};

class INodePlatform {
public:
    /// No restriction on the target version.
    static constexpr int32_t NoRestriction = 0;
    /// Introduced only after the target version.
    static constexpr int32_t NotYetAvailable = 1;
    /// Removed in or before the target version: callers drop the candidate.
    static constexpr int32_t Removed = 2;
    /// Deprecated in the target version.
    static constexpr int32_t DeprecatedInVersion = 3;
    /// Deprecated by an attribute or a doc-comment tag of its own.
    static constexpr int32_t Deprecated = 5;

    virtual ~INodePlatform() = default;
    /// The status of the declaration on `target`, with the version concerned
    /// and the deprecation message (both empty for `NoRestriction`).
    virtual int32_t CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                        std::u16string& message) const = 0;
};

class IClassWithMixins {
public:
    virtual ~IClassWithMixins() = default;
    /// Appends the declaration's mixin classes to `result`.
    virtual void CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                               const controlflow::ClassRefNode& visited,
                               const controlflow::ClassRefNode& start) const = 0;
};

class IAliasedNode {
public:
    virtual ~IAliasedNode() = default;
    /// The node this one stands for under another name.
    virtual std::shared_ptr<const INode> TargetNode() const = 0;
};

/// Marks a node declared only by a doc-comment tag (@method, @property).
class INodeFromDocComment {
public:
    virtual ~INodeFromDocComment() = default;
};

class IKeywordNode : public virtual INode {
public:
    virtual bool IsApplicableIn(const IKeywordContext& context) const = 0;

    const IKeywordNode* AsKeyword() const override { return this; }
};

class IVariableNode : public virtual INode, public virtual tables::ITableVar {
public:
    /// The keyword shown before the variable's name.
    virtual text::SharedString VariableKeyword() const = 0;
    /// The source text of the initializer, or missing.
    virtual text::SharedString InitialValue() const = 0;

    const IVariableNode* AsVariable() const override { return this; }
    const IVariableNode* AsVariableNode() const override { return this; }
};

class IFieldNode : public virtual IVariableNode,
                   public virtual tables::ITableTypeMember,
                   public virtual tables::ITableField {
public:
    const IFieldNode* AsField() const override { return this; }
};

class IConstantNode : public virtual INodeWithQualifiedName, public virtual tables::ITableConstant {
public:
    /// The type when it is known without analysis, or missing.
    virtual text::SharedString KnownType() const = 0;
    /// The source text of the value when it is known without analysis, or missing.
    virtual text::SharedString KnownValue() const = 0;

    const IConstantNode* AsConstant() const override { return this; }
    const IConstantNode* AsConstantNode() const override { return this; }
};

class IEnumCaseNode : public virtual IConstantNode, public virtual tables::ITableTypeMember {
public:
    const IEnumCaseNode* AsEnumCase() const override { return this; }
    const tables::ITableTypeMember* AsTypeMember() const override { return this; }
};

class IFunctionNode : public virtual INodeWithQualifiedName, public virtual tables::ITableFunction {
public:
    virtual TypeHintValue GetReturnType(TypeHintSources sources) const = 0;
    virtual text::SharedString ReturnSummary() const = 0;
    virtual text::SharedString GetParameterName(int32_t index) const = 0;
    virtual TypeHintValue GetParameterType(int32_t index, TypeHintSources sources) const = 0;
    virtual text::SharedString GetParameterSummary(int32_t index) const = 0;
    /// The source text of the default value, or missing.
    virtual text::SharedString GetParameterInitValue(int32_t index) const = 0;

    // The table form of the return type stays visible beside the node form.
    using tables::ITableFunction::GetReturnType;

    const IFunctionNode* AsFunction() const override { return this; }
    const IFunctionNode* AsFunctionNode() const override { return this; }
};

class IMethodNode : public virtual IFunctionNode, public virtual tables::ITableTypeMember {
public:
    const IMethodNode* AsMethod() const override { return this; }
    const tables::ITableTypeMember* AsTypeMember() const override { return this; }
};

class ITypeNode : public virtual INodeWithQualifiedName, public virtual tables::ITableType {
public:
    virtual bool IsClass() const = 0;
    virtual NodeList<IMethodNode> Methods() const = 0;
    virtual NodeList<IFieldNode> Fields() const = 0;
    virtual NodeList<IConstantNode> Constants() const = 0;

    const ITypeNode* AsType() const override { return this; }
    const ITypeNode* AsTypeNode() const override { return this; }
};

/// The members of a type chosen by the member-query flags.
class ITypeNodeEx {
public:
    virtual ~ITypeNodeEx() = default;
    virtual NodeList<IMethodNode> GetMethods(MemberQueryFlags flags) const = 0;
    virtual NodeList<IFieldNode> GetFields(MemberQueryFlags flags) const = 0;
    virtual NodeList<IConstantNode> GetConstants(MemberQueryFlags flags) const = 0;
};

class ITypeNodeWithTraits : public virtual ITypeNode, public virtual tables::ITableTypeWithTraits {
public:
    const ITypeNodeWithTraits* AsTypeWithTraits() const override { return this; }
};

class IAliasedTypeNode : public virtual ITypeNode, public virtual IAliasedNode {
public:
    const IAliasedTypeNode* AsAliasedType() const override { return this; }
    const IAliasedNode* AsAliased() const override { return this; }
};

/// The declared nodes of a file, a library or a project.
class INodesCollection : public virtual tables::ITables {
public:
    virtual NodeList<IFunctionNode> Functions() const = 0;
    virtual NodeList<ITypeNode> Types() const = 0;
    virtual NodeList<IConstantNode> Constants() const = 0;
    virtual NodeList<IVariableNode> GlobalVars() const = 0;
};

/// The nodes every project shares: superglobals, keywords and magic names.
class IGlobalNodesCollection {
public:
    virtual ~IGlobalNodesCollection() = default;
    virtual NodeList<IVariableNode> AutoGlobalVars() const = 0;
    virtual NodeList<IKeywordNode> Keywords() const = 0;
    virtual NodeList<IKeywordNode> PHPDocKeywords() const = 0;
    /// The nodes standing for "self", "parent" and "static" inside
    /// `typeDecl`, which they name in their texts; the declaration must stay
    /// alive while the node is used.
    virtual std::shared_ptr<const INode> GetSelfNode(const syntax::ast::TypeDecl* typeDecl) const = 0;
    virtual std::shared_ptr<const INode> GetParentNode(const syntax::ast::TypeDecl* typeDecl) const = 0;
    virtual std::shared_ptr<const INode> GetStaticNode(const syntax::ast::TypeDecl* typeDecl) const = 0;
    virtual NodeList<IFunctionNode> MagicFunctions() const = 0;
    virtual NodeList<IMethodNode> MagicMethods() const = 0;
};

} // namespace quorvale::php::nodes
