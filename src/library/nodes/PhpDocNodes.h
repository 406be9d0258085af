// The PHPDoc tags as keyword nodes, for completion and the PHPDoc checks.
#pragma once

#include "library/nodes/KeywordNode.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::library {

/// One tag, named "@" + the tag name as the catalogue or the description
/// table spells it ("@param", "@inheritDoc").
class BasePhpDocKeywordNode : public KeywordNode, public virtual nodes::INodeWithSnippet {
public:
    explicit BasePhpDocKeywordNode(std::u16string_view tagName);

    text::SharedString Name() const override { return name_; }
    /// The tag's description in the documentation culture.
    bool TryGetSummary(text::SharedString& summary) const override;
    /// The catalogue's address, else the tag's page of the PHPDoc manual.
    text::SharedString F1HelpUrl() const override;
    /// The catalogue's snippet for the tag, or missing.
    text::SharedString Snippet() const override { return snippet_; }
    const nodes::INodeWithSnippet* AsNodeWithSnippet() const override { return snippet_.IsNull() ? nullptr : this; }

    /// The help address of a tag name (with or without "@"); missing for an
    /// empty name or "@" alone without a catalogue address.
    static text::SharedString TagHelpUrl(std::u16string_view name);

private:
    text::SharedString name_;
    // The description key as the table spells it ("Annotation" for the
    // catalogue's "annotation").
    std::u16string summaryKey_;
    text::SharedString snippet_;
};

class PhpDocNodes {
public:
    /// Every tag node by name ("@param"), names compared ignoring case.
    class KeywordMap {
    public:
        explicit KeywordMap(std::vector<std::shared_ptr<const BasePhpDocKeywordNode>> nodes);
        /// The node named `name` ignoring case, or null.
        std::shared_ptr<const BasePhpDocKeywordNode> Find(std::u16string_view name) const;
        /// In the order of `ReadPHPDocKeywords`.
        const std::vector<std::shared_ptr<const BasePhpDocKeywordNode>>& Nodes() const noexcept { return nodes_; }

    private:
        std::vector<std::shared_ptr<const BasePhpDocKeywordNode>> nodes_;
        std::unordered_map<std::u16string, std::size_t> index_;
    };

    /// Built on first use, in the culture then current; later culture
    /// changes change the summaries, not the set of tags.
    static const KeywordMap& PHPDocKeywords();
    /// One node per tag of the catalogue, in its order, then per name that
    /// only the description table of the current culture has; names compare
    /// ignoring case.
    static std::vector<std::shared_ptr<const BasePhpDocKeywordNode>> ReadPHPDocKeywords();
};

} // namespace quorvale::php::library
