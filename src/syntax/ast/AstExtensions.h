// Helper operations on nodes: attributes, enum backing types, type signatures.
#pragma once

#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeArena.h"

namespace quorvale::php::syntax::ast {

struct AstExtensions {
    /// The attribute groups of a declaration, kept in its bag.
    class AttributeGroups final : public PropertyObject {
    public:
        explicit AttributeGroups(NodeArray<AttributeGroup> groups) noexcept : Groups(groups) {}
        NodeArray<AttributeGroup> Groups;
    };
    /// The backing type of an enum declaration.
    class EnumBackingType final : public PropertyObject {
    public:
        explicit EnumBackingType(TypeRef* type) noexcept : Type(type) {}
        TypeRef* Type;
    };

    /// Empty when none are stored.
    static NodeArray<AttributeGroup> GetAttributes(const AstNode& node);
    /// Stores a non-empty list (in `arena`), otherwise removes the entry; a
    /// language element becomes the groups' containing element.
    static void SetAttributes(NodeArena& arena, AstNode& node, NodeArray<AttributeGroup> groups);
    /// Stores the type (in `arena`), or removes the entry for null.
    static void SetEnumBackingType(NodeArena& arena, TypeDecl& typeDecl, TypeRef* type);
    /// Null when the declaration is not an enum or nothing is stored.
    static TypeRef* GetEnumBackingType(const TypeDecl& typeDecl);
    static void SetTypeSignature(AstNode& node, TypeSignature* signature) { node.SetProperty(signature); }
};

} // namespace quorvale::php::syntax::ast
