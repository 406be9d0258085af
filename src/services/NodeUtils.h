// The editor services over the model: what the caret names, what a
// declaration looks like to the editor (symbols, hover, completion), each
// feature in its own source file behind this one class.
#pragma once

#include "protocol/DocumentSymbol.h"
#include "protocol/Location.h"
#include "protocol/SymbolInformation.h"
#include "protocol/SymbolKind.h"
#include "protocol/custom/ResolveTokenResult.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
namespace environments {
class IPhpEnvironment;
}
} // namespace quorvale::php::nodes

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::languageserver::utils {

class NodeUtils {
public:
    NodeUtils() = delete;

    // ---- completion and hover: NodeUtilsCompletion.cpp -----------------

    // ---- symbols, selection ranges, token queries: NodeUtilsSymbols.cpp --

    using INode = php::nodes::INode;

    /// The outline of an open file: its types with their members, then its
    /// functions and constants nested into the symbol whose range holds them.
    /// Empty for a file that is not an open document's.
    static std::vector<protocol::DocumentSymbol> GetDocumentSymbols(const php::nodes::GlobalCodeNode& file);
    /// Every character of the query in order in the node's name; an upper-case
    /// query character matches only itself, any other ignores case.
    static bool IsQueryMatch(const INode& node, std::u16string_view query);
    static bool IsQueryMatch(std::u16string_view name, std::u16string_view query);
    /// "Type::member" for members ("$" before a property's name), the kind,
    /// the location and, when deprecated for `platform`, the tag.
    static protocol::SymbolInformation ToSymbolInformation(const INode& node,
                                                           const php::nodes::environments::IPhpEnvironment* platform);
    static protocol::SymbolKind GetSymbolKind(const INode& node);
    /// Deprecated, or removed, for the target platform.
    static bool IsDeprecated(const INode& node, const php::nodes::environments::IPhpEnvironment& platform,
                             std::u16string& version, std::u16string& message);

    /// The declaration's location: in an open document its span (the name's
    /// with `useNameSpan`) mapped to the document, else its range in its file;
    /// no URI and the empty range when it has none.
    static protocol::Location ToLocation(const INode& node, bool useNameSpan = false);
    /// A syntax element of an open document; false with the empty location
    /// otherwise.
    static bool TryGetLocation(const php::syntax::ast::LangElement& element, protocol::Location& location);
    /// A "file://", "phar:///" or "phpmanual://" URI of the declaration, or none.
    static std::optional<std::u16string> TryGetUri(const INode& node);
    /// The innermost element holding the offset (ties to the later one); an
    /// offset below 0 fails naming "start".
    static php::syntax::ast::LangElement* GetNodeAtPosition(php::syntax::ast::LangElement& root, int32_t offset);

    /// The token of a text that holds the position or ends at it, the text
    /// read as code (`isEval`) or from its start as a file; none when the
    /// text ends first.
    static std::optional<protocol::custom::ResolveTokenResult> ResolveToken(std::u16string_view source, bool isEval,
                                                                            protocol::Position position);
    /// The token of an open document's buffer at an offset of its text; none
    /// when the offset lies outside every token.
    static std::optional<protocol::custom::ResolveTokenResult>
    ResolveToken(php::codesense::parser::TokensBuffer& tokens, int32_t offset);
};

} // namespace quorvale::languageserver::utils
