// The entry of the formatter: a document or a selection through the chain.
#pragma once

#include "formatter/PhpComposerFactory.h"
#include "formatter/settings/IFormatSettings.h"

#include <memory>
#include <stop_token>
#include <string>

namespace quorvale::php::formatter {

struct FormatResult {
    std::u16string Text;
    /// The part of the document the text replaces; invalid for the whole document.
    syntax::Span Span = syntax::Span::Invalid();
};

class PhpFormatter {
public:
    PhpFormatter() = delete;
    /// One run: context, chain, visitor; the chain is returned fed and ready to be read.
    static std::unique_ptr<ComposerChain> FormatCode(syntax::ast::LangElement* root,
                                                     syntax::ISourceTokenProvider* tokens,
                                                     std::shared_ptr<settings::IFormatSettings> settings,
                                                     syntax::Span selection, std::stop_token cancel = {},
                                                     ChainConfiguration configuration = ChainConfiguration::Full);
    static FormatResult FormatSelection(syntax::ast::LangElement* root, syntax::ISourceTokenProvider* tokens,
                                        std::shared_ptr<settings::IFormatSettings> settings, syntax::Span selection,
                                        std::stop_token cancel = {},
                                        ChainConfiguration configuration = ChainConfiguration::Full);
};

} // namespace quorvale::php::formatter
