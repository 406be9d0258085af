// Getting, setting and querying the doc block of a syntax node.
#pragma once

#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/AstNode.h"
#include "syntax/ast/LangElement.h"

#include <optional>
#include <string>

namespace quorvale::php::doccomments {

/// Every operation accepts null nodes and blocks and answers as documented.
/// Works with either doc-block class (`DocBlock` and the syntax model's own).
struct DocCommentExtensions {
    using IDocBlock = php::ast::docblock::IDocBlock;

    static IDocBlock* GetPHPDoc(const syntax::ast::AstNode* node);
    /// Stores `doc` keyed by its class (null removes the node's block);
    /// returns the node. A null node is an argument-null error naming "node".
    static syntax::ast::AstNode* SetPHPDoc(syntax::ast::AstNode* node, IDocBlock* doc);
    /// The node's block, else a free-standing doc comment right before the
    /// node's statement in its block.
    static IDocBlock* GuessPHPDocAbove(const syntax::ast::AstNode* node);
    static const syntax::NamingContext* GetNamingContext(const syntax::ast::LangElement* element);
    /// The nearest element strictly above `element` that is a T.
    template <class T>
    static T* GetContainingElementOfType(const syntax::ast::LangElement* element) {
        for (auto* e = element ? element->ContainingElement() : nullptr; e; e = e->ContainingElement())
            if (auto* found = dynamic_cast<T*>(e))
                return found;
        return nullptr;
    }
    static std::optional<std::u16string> GetSummary(const IDocBlock* block);
    /// The last return tag.
    static const ReturnTag* GetReturn(const IDocBlock* block);
    static bool HasInternalTag(const IDocBlock* block, const InternalTag*& tag);
    /// Whether the block only defers to the inherited documentation.
    static bool IsInheritDoc(const IDocBlock* block);
    static std::optional<std::u16string_view> GetTypeNameString(const TypeVarDescTag* tag);
};

} // namespace quorvale::php::doccomments
