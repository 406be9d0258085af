// The facts of one PHP token. Every member travels under its own name; the
// two flags are computed from the category whenever they are read.
#pragma once

#include "protocol/RangeSpan.h"
#include "syntax/TokenCategory.h"
#include "syntax/Tokens.h"

#include <cstdint>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::languageserver::protocol::custom {

struct ResolveTokenResultConverter;

struct ResolveTokenResult {
    using JsonConverter = ResolveTokenResultConverter;

    php::syntax::Tokens Token{};
    RangeSpan Span;
    int32_t Line = 0;
    php::syntax::TokenCategory Category{};

    ResolveTokenResult() = default;
    ResolveTokenResult(php::syntax::Tokens token, php::syntax::TokenCategory category, RangeSpan span, int32_t line)
        : Token(token), Span(span), Line(line), Category(category) {}

    bool IsWhitespace() const noexcept { return Category == php::syntax::TokenCategory::WhiteSpace; }
    bool IsComment() const noexcept {
        return Category == php::syntax::TokenCategory::Comment || Category == php::syntax::TokenCategory::LineComment;
    }
};

/// {"Token":..,"Span":{"start":..,"length":..},"Line":..,"Category":..,
/// "IsWhitespace":..,"IsComment":..}; reading sets the first four only.
struct ResolveTokenResultConverter {
    static bool Read(jsonrpc::JsonReader& reader, ResolveTokenResult& value);
    static void Write(jsonrpc::JsonWriter& writer, const ResolveTokenResult& value);
};

} // namespace quorvale::languageserver::protocol::custom
