/*
 * Finds help links and source spans for nodes that have no source location of their own. A help
 * link comes from a source declaration itself or else from the node's first see-also text, which
 * must pass as an absolute URI and is normalised on the way. Spans are left to source
 * declarations; other nodes get null.
 */
#include "library/nodes/DefaultLibraryNodeLocation.h"

#include "nodes/BaseAstNode.h"
#include "text/Hex.h"

namespace quorvale::php::library {

namespace {

// These helpers cover ASCII only, so other characters pass through the normalisation unchanged.
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t ToLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

char16_t ToUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

} // namespace

// Builds the result in one pass after finding the scheme. "URN:Doc%2fa" becomes "urn:Doc%2Fa": the
// scheme is lowered, the escape is raised, and the rest keeps its case because there is no
// authority.
std::optional<std::u16string> DefaultLibraryNodeLocation::TryNormalizeAbsoluteUri(std::u16string_view text) {
    if (text.empty() || !IsAsciiLetter(text[0]))
        return std::nullopt;
    std::size_t colon = 1;
    while (colon < text.size() && (IsAsciiLetter(text[colon]) || IsAsciiDigit(text[colon]) || text[colon] == u'+' ||
                                   text[colon] == u'-' || text[colon] == u'.'))
        ++colon;
    // A one-letter scheme is a drive letter, not a URI.
    if (colon >= text.size() || text[colon] != u':' || colon < 2)
        return std::nullopt;
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < colon; ++i)
        result += ToLower(text[i]);
    result += u':';
    std::size_t pos = colon + 1;
    // `hostEnd` equal to `pos` means no authority, so nothing after the scheme is lowered and no
    // root path is added.
    std::size_t hostEnd = pos;
    if (text.substr(pos, 2) == u"//") {
        result += u"//";
        pos += 2;
        hostEnd = text.find_first_of(u"/?#", pos);
        if (hostEnd == std::u16string_view::npos)
            hostEnd = text.size();
        // "//" with nothing before the next delimiter is refused.
        if (hostEnd == pos)
            return std::nullopt;
    }
    for (std::size_t i = pos; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u' ' || c < 0x20)
            return std::nullopt;
        if (c == u'%') {
            // Both hex digits must exist and be valid; a cut or malformed escape rejects the whole
            // text.
            if (i + 2 >= text.size() || text::HexDigitValue(text[i + 1]) < 0 || text::HexDigitValue(text[i + 2]) < 0)
                return std::nullopt;
            result += u'%';
            result += ToUpper(text[i + 1]);
            result += ToUpper(text[i + 2]);
            i += 2;
            continue;
        }
        result += i < hostEnd ? ToLower(c) : c;
    }
    // An authority without a path gets the root path.
    if (hostEnd == text.size() && hostEnd > pos)
        result += u'/';
    return result;
}

// A source declaration without a help address still falls through to its see-also texts. `uri` is
// null whenever the result is false.
bool DefaultLibraryNodeLocation::TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const {
    uri = {};
    if (const auto* ast = dynamic_cast<const nodes::BaseAstNode*>(&node)) {
        uri = ast->F1HelpUrl();
        if (!uri.IsNull())
            return true;
    }
    if (const nodes::INodeWithSeeAlso* seeAlso = node.AsNodeWithSeeAlso()) {
        for (const text::SharedString& text : seeAlso->SeeAlso()) {
            if (auto normalized = TryNormalizeAbsoluteUri(text.View())) {
                uri = text::SharedString::Make(*normalized);
                return true;
            }
            // Only the first see-also text is tried; later ones are ignored even if the first is
            // no absolute URI.
            break;
        }
    }
    return false;
}

// ComposerNodesLocation also comes here for nodes that are not library nodes.
std::shared_ptr<const nodes::INodeSpan> DefaultLibraryNodeLocation::GetNodeSpan(const nodes::INode& node) const {
    if (const auto* ast = dynamic_cast<const nodes::BaseAstNode*>(&node))
        return ast->NodeSpan();
    return nullptr;
}

} // namespace quorvale::php::library
