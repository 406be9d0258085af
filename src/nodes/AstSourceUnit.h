// A PHP file parsed outside the editor (a file of a composer package): one
// parse with the semantic node factory, its comments and declarations.
#pragma once

#include "nodes/SemanticSourceUnit.h"

#include <string>

namespace quorvale::php::controlflow::analysis::errors {
class ErrorSink;
}

namespace quorvale::php::nodes {

class PhpNodesFactory;

class AstSourceUnit final : public SemanticSourceUnit {
public:
    /// The lexer integer is the lexer's business; every caller gives 0.
    AstSourceUnit(std::u16string text, std::u16string filePath, syntax::LanguageFeatures features,
                  int32_t lexerInteger = 0);

    /// Parses once with the factory; a second call is an invalid-operation
    /// error "Parse() expected to be called once only!". A failure inside the
    /// parse leaves the unit without a tree and does not reach the caller.
    void Parse(PhpNodesFactory& factory, controlflow::analysis::errors::ErrorSink& errors);

    /// The text, while the unit has not been parsed.
    bool TryGetSnapshot(std::u16string& text) const;

private:
    bool parsed_ = false;
};

} // namespace quorvale::php::nodes
