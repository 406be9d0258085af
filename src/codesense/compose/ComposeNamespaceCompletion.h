// The namespace that a file's folder suggests, composed after a `namespace`
// keyword that starts the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::codesense::compose {

class ComposeNamespaceCompletion {
public:
    ComposeNamespaceCompletion() = delete;

    /// `index` is the caret token: white space right after `namespace`, which
    /// must be the first statement of the file (after an optional `declare`
    /// and comments). The text is " " + the namespace of the file's folder
    /// below `folderPath` + ";"; false for a file directly in the folder, one
    /// outside it, or folder names that make no namespace.
    static bool TryCompose(parser::TokensBuffer& tokens, int32_t index, std::u16string_view fileName,
                           std::u16string_view folderPath, std::u16string& text);

    /// The folders of a relative path (every segment but the last), each
    /// first ASCII letter upper-cased, joined with "\"; empty when a segment
    /// is no identifier or the first is `namespace`.
    static std::u16string GuessNamespace(std::u16string_view relativePath);

    /// Steps before `namespace` and its caret white space; -1 when they are not there.
    static int32_t ConsumeNamespace(parser::TokensBuffer& tokens, int32_t index);
    /// Steps before a `declare(...);` statement, or stays at `index`.
    static int32_t ConsumeDeclare(parser::TokensBuffer& tokens, int32_t index);
    /// Past comments and white space, the token at the result is `token`; -1 otherwise.
    static int32_t ConsumeOpenTag(parser::TokensBuffer& tokens, int32_t index);
};

} // namespace quorvale::php::codesense::compose
