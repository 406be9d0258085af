// A declaration node backed by a syntax element of a parsed file.
//
// Ownership: a file's nodes are owned by its root node (`GlobalCodeNode`),
// which lives with the file's source unit; nodes point to their parent and
// to syntax elements with plain pointers. A node leaves the file only as a
// `std::shared_ptr` that aliases the unit's owner (`Share`), so that holding
// any node keeps the whole tree alive.
#pragma once

#include "nodes/BaseNode.h"
#include "text/Span.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class GlobalCode;
class LangElement;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {

class BaseAstNode : public BaseNode,
                    public virtual INodeWithElement,
                    public virtual INodeWithSeeAlso,
                    public virtual INodePlatform {
public:
    ~BaseAstNode() override = default;

    /// The declaration that contains this one: the file's root node for
    /// top-level declarations, the type node for members; null for the root.
    const BaseAstNode* Parent() const noexcept { return parent_; }

    /// The syntax element behind the node.
    const syntax::ast::LangElement* Element() const override { return element_; }
    /// The doc block of `Element`, or null.
    virtual const php::ast::docblock::IDocBlock* PHPDocBlock() const;

    /// The element's span; the invalid span without an element.
    syntax::Span Span() const;
    /// A span reference made by the unit's span factory; null without one.
    std::shared_ptr<const INodeSpan> NodeSpan() const override;
    /// The syntax root of the node's file, or null.
    const syntax::ast::GlobalCode* GlobalCode() const;
    /// The path of the file's source unit; missing without one.
    text::SharedString FileName() const;

    /// The first link tag's address when it is a well-formed absolute URI.
    text::SharedString F1HelpUrl() const override;
    /// The text of the first see tag; empty without one.
    std::vector<text::SharedString> SeeAlso() const override;
    /// The doc block's summary; true when it is non-empty.
    bool TryGetSummary(text::SharedString& summary) const override;
    /// `Deprecated` (5) with the version and message of the deprecation, or
    /// `NoRestriction`; the environment is not consulted.
    int32_t CheckTargetPlatform(const environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;
    const INodePlatform* AsPlatform() const override { return this; }

    /// Rewrites every class name of a doc-comment type expression to its fully
    /// qualified form, as seen from `node`; none for a missing or empty text.
    static std::optional<std::u16string> TranslatePHPDocTypeNames(const BaseAstNode& node,
                                                                  std::optional<std::u16string_view> typeText);

    /// What keeps the node's file alive: the source unit's owner, or null
    /// when the unit is not held by a `shared_ptr` (the caller then keeps it).
    virtual std::shared_ptr<const void> LifetimeOwner() const;
    /// `node` (of this file) as a shared pointer that keeps the file alive.
    template <class T>
    std::shared_ptr<const T> Share(const T* node) const {
        if (!node)
            return nullptr;
        return std::shared_ptr<const T>(LifetimeOwner(), node);
    }

    /// The deprecation report for a deprecation reason: the version that
    /// the reason starts with and the rest as message, or the whole reason.
    static void SplitDeprecationReason(std::u16string_view reason, std::u16string& version, std::u16string& message);
    /// A version of two to four dot-separated non-negative numbers.
    static bool IsVersionText(std::u16string_view text) noexcept;

protected:
    BaseAstNode(const BaseAstNode* parent, const syntax::ast::LangElement* element) noexcept
        : parent_(parent), element_(element) {}

private:
    const BaseAstNode* parent_;
    const syntax::ast::LangElement* element_;
};

} // namespace quorvale::php::nodes
