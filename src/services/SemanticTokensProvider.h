// The colouring an editor's grammar cannot know: which class names are
// interfaces or enums, the parts of doc comments, the braces and simple values
// of heredoc interpolations and the parameters of route URIs. One walk of the
// tree collects the tokens; they are encoded in the protocol's relative form.
#pragma once

#include "protocol/SemanticTokens.h"
#include "protocol/SemanticTokensLegend.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::projection {
class ITextProjection;
}
namespace quorvale::php::syntax::ast {
class GlobalCode;
class DirectStMtdCall;
class StringLiteral;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::nodes::tables {
class ITables;
}

namespace quorvale::languageserver::services {

/// The value is the index in the legend.
enum class SemanticTokenTypes : uint32_t {
    Namespace = 0,
    Type = 1,
    Class = 2,
    Enum = 3,
    Interface = 4,
    Struct = 5,
    TypeParameter = 6,
    Parameter = 7,
    Variable = 8,
    Property = 9,
    EnumMember = 10,
    Event = 11,
    Function = 12,
    Method = 13,
    Macro = 14,
    Keyword = 15,
    Modifier = 16,
    Comment = 17,
    String = 18,
    Number = 19,
    Regexp = 20,
    Operator = 21,
    Decorator = 22,
};

/// Bit i stands for the legend's modifier i; only `Documentation` is set.
struct SemanticTokenModifiers {
    static constexpr uint32_t Documentation = 1u << 8;
};

/// One collected token, in UTF-16 units of the parsed text (for a Blade
/// template, its PHP projection).
struct SourceSemanticToken {
    int32_t Start = 0;
    int32_t Length = 0;
    SemanticTokenTypes Type = SemanticTokenTypes::Type;
    uint32_t Modifiers = 0;

    /// "[start..end]: type".
    std::u16string ToString() const;
    friend bool operator==(const SourceSemanticToken&, const SourceSemanticToken&) = default;
};

/// The framework's word on a static call that registers a route: the URI
/// argument as a string literal, or null when the call registers none.
class IRouteRegistrations {
public:
    virtual ~IRouteRegistrations() = default;
    virtual const php::syntax::ast::StringLiteral* RouteUri(const php::syntax::ast::DirectStMtdCall& call) const = 0;
};

/// What a request colours with: the doc-comment colour mode (0 full,
/// 1 simple, 2 none), the tables class names resolve in, and the filter.
struct SemanticTokensRequest {
    int32_t ColorMode = 0;
    const php::nodes::tables::ITables* Tables = nullptr;
    /// Offsets of the parsed text; invalid lets everything through.
    php::syntax::Span Filter = php::syntax::Span::Invalid();
};

class SemanticTokensProvider {
public:
    /// `routes` (may be null: no route calls are recognised) must outlive
    /// the provider.
    explicit SemanticTokensProvider(bool enabled = true, const IRouteRegistrations* routes = nullptr) noexcept
        : enabled_(enabled), routes_(routes) {}

    /// The 23 token types in value order and the 10 modifiers in bit order.
    static const protocol::SemanticTokensLegend& Legend();
    static std::u16string_view TypeName(SemanticTokenTypes type) noexcept;

    bool Enabled() const noexcept { return enabled_; }

    /// The tokens of `root`, in collection order.
    std::vector<SourceSemanticToken> CollectTokens(const php::syntax::ast::GlobalCode& root,
                                                   const SemanticTokensRequest& request) const;

    /// The data array of the tokens: sorted by start (tokens with equal
    /// starts keep their collection order), each start mapped into the
    /// source document; a token whose start does not map, or maps where the
    /// previous one did, is left out.
    static std::vector<uint32_t> Encode(std::vector<SourceSemanticToken> tokens,
                                        const projection::ITextProjection& mapping);

    /// The whole request: none when disabled. Class names resolve in the
    /// tables of the file's project; `filter` (offsets of the parsed text,
    /// invalid for everything) limits what a range request colours.
    std::optional<php::languageserver::protocol::SemanticTokens>
    ResolveTokens(const php::syntax::ast::GlobalCode& root, const projection::ITextProjection& mapping,
                  int32_t colorMode, php::syntax::Span filter = php::syntax::Span::Invalid()) const;

    /// The route parameters of a URI as written: each name in braces, with
    /// an optional "?" after the name, braces included; spans relative to
    /// `uri`.
    static std::vector<php::syntax::Span> RouteParameters(std::u16string_view uri);

private:
    bool enabled_;
    const IRouteRegistrations* routes_;
};

} // namespace quorvale::languageserver::services
