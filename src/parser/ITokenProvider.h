// The token source of a parse: a lexer, a recorded token collection, or an adapter over either.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

class Name;
class PHPDocBlock;

/// Adapters implement the interface they read, so they stack.
template <class TValue, class TPosition>
class ITokenProvider {
public:
    virtual ~ITokenProvider() = default;

    /// The next token code; 0 at the end of input (and on every later call).
    virtual int32_t GetNextToken() = 0;
    /// The value cell of the current token.
    virtual TValue TokenValue() const = 0;
    virtual TPosition TokenPosition() const = 0;
    /// The current token's characters, a view of the source (no copy).
    virtual std::u16string_view TokenTextMemory() const = 0;
    /// The doc block made for the doc comment read last; null before the first.
    virtual PHPDocBlock* CurrentDocBlock() const = 0;
    /// The name of a text that a value cell of this provider points at, when
    /// the provider keeps one for it (so that names of the same text share
    /// their storage and hash); null otherwise, and then the caller makes one.
    virtual const Name* StoredName(const std::u16string* text) const {
        (void)text;
        return nullptr;
    }
    /// Reports a syntax error at the current token. `expected` lists the
    /// display names of the tokens the parser could have taken; it is null
    /// when the parser's state had no table of them.
    virtual void ReportError(const std::vector<std::string>* expected) = 0;
    /// The same at a token the caller names: an adapter that has read ahead
    /// of the token it handed out last has moved its provider past that
    /// token, so it names the token itself. A provider that cannot report at
    /// another token reports at its current one.
    virtual void ReportErrorAt(const std::vector<std::string>* expected, TPosition position, std::u16string_view text) {
        (void)position;
        (void)text;
        ReportError(expected);
    }

protected:
    ITokenProvider() = default;
    ITokenProvider(const ITokenProvider&) = default;
    ITokenProvider& operator=(const ITokenProvider&) = default;
};

} // namespace quorvale::php::syntax
