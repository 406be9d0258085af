// The class name that a file's name suggests, composed while the first
// declaration of the file is typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::codesense::compose {

class ComposeClassNameCompletion {
public:
    ComposeClassNameCompletion() = delete;

    /// Walks back from the token at `index` (the one just before the caret):
    /// `class`, `trait`, `interface` or `enum` followed by white space, after
    /// the opening tag, a statement, an attribute, `final`, `abstract` or a
    /// comment. The text is the file name made a PHP class name; false when
    /// the tokens do not read so or the name cannot be one.
    static bool TryCompose(parser::TokensBuffer& tokens, int32_t index, std::u16string_view fileName,
                           std::u16string& text);

    /// The file name without folder and extension, made a class name: first
    /// letter upper-cased, " ", "-", ".", "~" and "#" turned into "_", "__"
    /// into "_". Empty when the result would not be a usable class name.
    static std::u16string GuessClassName(std::u16string_view fileName);

    /// Names PHP refuses for a class although they lex as plain names:
    /// `self`, `static`, `parent`, the primitive types, `null`, `true`, `false`.
    static bool IsReservedTypeName(std::u16string_view name);
};

} // namespace quorvale::php::codesense::compose
