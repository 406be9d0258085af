// A code action: what the editor shows, the known action it is, the source
// it is about, and its replacement, computed only when applied.
#pragma once

#include "protocol/CodeActionInfo.h"
#include "refactoring/codeactions/TextReplacement.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}

namespace quorvale::php::refactoring::codeactions {

class ICodeAction {
public:
    virtual ~ICodeAction() = default;
    virtual const std::u16string& Title() const = 0;
    virtual const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const = 0;
    virtual syntax::Span AppliableSpan() const = 0;
    /// `tokens` may be null; `position` is the start of the requested lines
    /// (of the diagnostic for a quick fix).
    virtual TextReplacement Apply(codesense::parser::TokensBuffer* tokens, int32_t position) = 0;
};

/// Replacements applied together. The single `Apply` answers
/// `TextReplacement::Invalid()`; consumers test for this interface first.
class ICompoundCodeAction : public ICodeAction {
public:
    using ICodeAction::Apply;
    /// Produced one by one as the consumer asks; the whole list is not kept.
    using ReplacementSink = std::function<void(TextReplacement)>;
    virtual void Apply(codesense::parser::TokensBuffer* tokens, const ReplacementSink& sink) = 0;
    /// The sequence gathered into a list.
    std::vector<TextReplacement> ApplyAll(codesense::parser::TokensBuffer* tokens) {
        std::vector<TextReplacement> all;
        Apply(tokens, [&all](TextReplacement replacement) { all.push_back(std::move(replacement)); });
        return all;
    }
};

} // namespace quorvale::php::refactoring::codeactions
