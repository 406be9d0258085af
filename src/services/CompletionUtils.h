// Completion candidates turned into protocol items: the item's label, kind,
// sort and filter texts, and the text an accepted item inserts.
#pragma once

#include "codesense/completion/NodeItem.h"
#include "codesense/parser/INodeInfo.h"
#include "protocol/CompletionItem.h"
#include "protocol/CompletionItemKind.h"
#include "protocol/Range.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvale::php::nodes::environments {
class IPhpEnvironment;
}
namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::languageserver::utils {

/// What the conversion reads of the completion at the caret.
class ICompletionItemContext {
public:
    virtual ~ICompletionItemContext() = default;
    virtual const php::codesense::parser::ICodeSenseNodeInfo& Info() const = 0;
    /// The completion flag word of the request (bit 1: add parentheses,
    /// bit 2: with parameter placeholders).
    virtual int32_t CompletionFlags() const = 0;
    /// The range every item replaces, in the source document.
    virtual const std::optional<protocol::Range>& ReplaceRange() const = 0;
    /// The typed element includes its "$", so filter texts keep it.
    virtual bool HasVariablePrefix() const = 0;
    virtual const projection::ITextProjection* Projection() const = 0;
    /// The target platform deprecations are judged for; none judges none.
    virtual const php::nodes::environments::IPhpEnvironment* Platform() const { return nullptr; }
    /// The tables a class's constructor is looked up in; none looks only
    /// at the class's own methods.
    virtual std::shared_ptr<const php::nodes::tables::ITables> Tables() const { return nullptr; }
    /// A function's signature as its label detail (`CompletionUtils::
    /// FunctionSignature`); a context may keep them between lists.
    virtual std::u16string SignatureDetail(const std::shared_ptr<const php::nodes::INode>& node) const;
};

class CompletionUtils {
public:
    CompletionUtils() = delete;

    /// Add parentheses to inserted callables.
    static constexpr int32_t AddParentheses = 1;
    /// With one placeholder per parameter.
    static constexpr int32_t ParameterPlaceholders = 2;
    /// The namespace as the label's description.
    static constexpr int32_t NamespaceDescription = 16;
    /// A function's signature as the label's detail.
    static constexpr int32_t SignatureDetail = 32;
    /// Deprecated declarations are offered; without it they are left out.
    static constexpr int32_t OfferDeprecated = 64;
    /// The editor shows the deprecated tag.
    static constexpr int32_t DeprecatedTag = 128;

    /// The item of one candidate. With `deferSnippet` an item that would
    /// insert a snippet only gets the snippet format; its text is filled at
    /// resolve time (`HandleCompletionText`).
    static protocol::CompletionItem GetNodeCompletion(const php::codesense::completion::NodeItem& item,
                                                      const ICompletionItemContext& context, bool deferSnippet);
    /// The item inside a use statement: filtered by the qualified name.
    static protocol::CompletionItem GetNodeCompletion_Use(const php::codesense::completion::NodeItem& item,
                                                          const ICompletionItemContext& context, bool deferSnippet);
    /// The item of a PHPDoc tag: its label, over the list's replace range.
    static protocol::CompletionItem GetNodeCompletion_PHPDoc(const php::codesense::completion::NodeItem& item,
                                                             const ICompletionItemContext& context,
                                                             bool deferSnippet);

    static protocol::CompletionItemKind GetNodeKind(const php::nodes::INode& node);
    /// "(parameters): return type" of a function, simple names; empty for
    /// any other node.
    static std::u16string FunctionSignature(const php::nodes::INode& node);

    /// Sets the item's insert text, edit and format from the candidate: its
    /// own replacement, its snippet, or parentheses after a callable.
    static void HandleCompletionText(protocol::CompletionItem& item, const php::codesense::completion::NodeItem& node,
                                     const ICompletionItemContext& context);

    /// A declaration deprecated for the context's platform: the item is
    /// cleared (kind 0, left out of the list) unless deprecated ones are
    /// offered, and tagged where the editor shows the tag.
    static void HandleDeprecated(protocol::CompletionItem& item, const php::codesense::completion::NodeItem& node,
                                 const ICompletionItemContext& context);

    /// The parentheses a callable gets: "()$0", "($0)" or one placeholder
    /// per parameter.
    /// A class takes the constructor the tables' class graph resolves for it
    /// (its own without tables).
    static std::u16string ParenthesesSnippet(const php::nodes::INode& node, int32_t flags,
                                             const std::shared_ptr<const php::nodes::tables::ITables>& tables = nullptr);
    static bool ShouldAddParentheses(const php::nodes::INode& node, const ICompletionItemContext& context);
};

} // namespace quorvale::languageserver::utils
