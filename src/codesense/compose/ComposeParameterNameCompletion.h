// The variable name that a parameter's or property's type suggests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::codesense::compose {

class ComposeParameterNameCompletion {
public:
    ComposeParameterNameCompletion() = delete;

    /// The token at `index` is the variable being typed ("$" or a variable),
    /// after a class type, in a function's parameter list or after a
    /// visibility or `var`/`readonly`. The text is the variable's name with "$".
    static bool TryCompose(parser::TokensBuffer& tokens, int32_t index, std::u16string& text);

    /// "$" + the name, its first letter lower-cased unless the name is all
    /// capitals, digits and "_"; none for no name or a PHPDoc type keyword.
    static std::optional<std::u16string> GuessVariableName(std::u16string_view typeName);

    /// Past comments and white space, a visibility, `var` or `readonly` at or before `index`.
    static bool IsAfterVarDecl(parser::TokensBuffer& tokens, int32_t index);
    /// At most 256 tokens back from `index`, the parameter list's "(" of a
    /// `function` or `fn`, at bracket depth 0.
    static bool IsAfterFunctionDecl(parser::TokensBuffer& tokens, int32_t index);
};

} // namespace quorvale::php::codesense::compose
