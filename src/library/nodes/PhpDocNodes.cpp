/*
 * Builds the PHPDoc tag nodes from two sources, the tag catalogue and the description table, and
 * works out a tag's help address. ReadPHPDocKeywords gathers the names, the node constructor
 * settles the description key and the snippet, and KeywordMap indexes the finished nodes by
 * lower-case name. PHPDocKeywords holds one such map for the whole process. Summaries are not
 * stored: a node keeps only the key and looks the text up on each request.
 */
#include "library/nodes/PhpDocNodes.h"

#include "library/resources/ManualAddresses.h"
#include "library/resources/PhpDocKeywords.h"
#include "phpdoc/DocTagsCatalog.h"
#include "text/Unicode.h"
#include "text/resources/DocumentationCulture.h"

#include <mutex>
#include <unordered_set>

namespace quorvale::php::library {

using text::SharedString;

namespace {

std::u16string_view WithoutAt(std::u16string_view name) {
    return name.starts_with(u'@') ? name.substr(1) : name;
}

// Changes only A to Z. Map keys, lookups and the duplicate check all pass through here, so they
// agree on which names are equal.
std::u16string LowerAscii(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + (u'a' - u'A'));
    return lower;
}

} // namespace

BasePhpDocKeywordNode::BasePhpDocKeywordNode(std::u16string_view tagName) {
    std::u16string name(u"@");
    name.append(WithoutAt(tagName));
    name_ = SharedString::Make(name);
    summaryKey_ = WithoutAt(tagName);
    // A catalogue name spelt differently from the table's key would otherwise
    // never find its description.
    const resources::ResourceTable& table = resources::PhpDocKeywords::ResourceManager();
    if (table.GetString(summaryKey_, u"").IsNull())
        for (const std::u16string& key : table.GetKeys(u""))
            if (text::EqualsIgnoreAsciiCase(key, summaryKey_)) {
                // TryGetSummary later looks the key up exactly as stored, so the table's spelling
                // replaces the tag's. The node's visible name keeps the spelling it was given.
                summaryKey_ = key;
                break;
            }
    std::optional<std::u16string_view> snippet;
    doccomments::DocTagsCatalog::Instance().TryGetTagSnippet(WithoutAt(tagName), snippet);
    // An empty snippet counts as none: snippet_ stays null and AsNodeWithSnippet then returns
    // null.
    if (snippet && !snippet->empty())
        snippet_ = SharedString::Make(*snippet);
}

bool BasePhpDocKeywordNode::TryGetSummary(SharedString& summary) const {
    summary = resources::PhpDocKeywords::GetString(summaryKey_);
    return !summary.IsNull();
}

SharedString BasePhpDocKeywordNode::F1HelpUrl() const {
    return TagHelpUrl(name_.View());
}

SharedString BasePhpDocKeywordNode::TagHelpUrl(std::u16string_view name) {
    std::optional<std::u16string_view> uri;
    // The catalogue is asked before the empty-name check, so its address wins for whatever name it
    // knows.
    if (doccomments::DocTagsCatalog::Instance().TryGetTagUri(WithoutAt(name), uri) && uri)
        return SharedString::Make(*uri);
    if (name.empty() || name == u"@")
        return {};
    std::u16string tag;
    for (char16_t c : WithoutAt(name))
        tag.push_back(text::ToLowerSimple(c));
    // The comparison follows the lower-casing, so "@inheritDoc" also ends at
    // "tutorial_tags.inlineinheritdoc.pkg.html".
    if (tag == u"inheritdoc")
        tag = u"inlineinheritdoc";
    std::u16string address(resources::ManualAddresses::PhpDocManualBase);
    address.append(u"/HTMLSmartyConverter/PHP/phpDocumentor/tutorial_tags.").append(tag).append(u".pkg.html");
    return SharedString::Make(address);
}

PhpDocNodes::KeywordMap::KeywordMap(std::vector<std::shared_ptr<const BasePhpDocKeywordNode>> nodes)
    : nodes_(std::move(nodes)) {
    // The index stores positions in nodes_, so the vector must keep its order. For names equal
    // ignoring case, emplace keeps the first node.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        index_.emplace(LowerAscii(nodes_[i]->Name().View()), i);
}

// The keys include the "@": "@Param" finds the "@param" node, "param" finds nothing.
std::shared_ptr<const BasePhpDocKeywordNode> PhpDocNodes::KeywordMap::Find(std::u16string_view name) const {
    auto found = index_.find(LowerAscii(name));
    return found == index_.end() ? nullptr : nodes_[found->second];
}

const PhpDocNodes::KeywordMap& PhpDocNodes::PHPDocKeywords() {
    static std::once_flag once;
    static std::unique_ptr<const KeywordMap> map;
    // Threads that arrive during the first call wait here until the map is complete.
    std::call_once(once, [] { map = std::make_unique<const KeywordMap>(ReadPHPDocKeywords()); });
    return *map;
}

std::vector<std::shared_ptr<const BasePhpDocKeywordNode>> PhpDocNodes::ReadPHPDocKeywords() {
    std::vector<std::shared_ptr<const BasePhpDocKeywordNode>> nodes;
    std::unordered_set<std::u16string> seen;
    for (const doccomments::DocTagDescriptor& descriptor : doccomments::DocTagsCatalog::Instance().Descriptors())
        if (seen.insert(LowerAscii(descriptor.TagName)).second)
            nodes.push_back(std::make_shared<const BasePhpDocKeywordNode>(descriptor.TagName));
    std::shared_ptr<const std::u16string> culture = resources::DocumentationCulture::Current();
    for (const std::u16string& key : resources::PhpDocKeywords::ResourceManager().GetKeys(*culture))
        if (seen.insert(LowerAscii(key)).second)
            nodes.push_back(std::make_shared<const BasePhpDocKeywordNode>(key));
    return nodes;
}

} // namespace quorvale::php::library
