/*
 * Feeds one syntax tree through a chain of composers built for it and returns the chain, or the
 * text and span read from its outer end.
 */
#include "formatter/PhpFormatter.h"

#include "formatter/PhpTokenVisitor.h"

namespace quorvale::php::formatter {

std::unique_ptr<ComposerChain> PhpFormatter::FormatCode(syntax::ast::LangElement* root,
                                                        syntax::ISourceTokenProvider* tokens,
                                                        std::shared_ptr<settings::IFormatSettings> settings,
                                                        syntax::Span selection, std::stop_token cancel,
                                                        ChainConfiguration configuration) {
    // The locals stand in this order so that an exception during the walk destroys the chain
    // before the context its composers may use.
    auto context = std::make_unique<visitor::TreeContext>(root);
    auto chain =
        PhpComposerFactory::ConstructComposers(std::move(settings), context.get(), tokens, selection, configuration);
    PhpTokenVisitor visitor(context.get(), chain->Outer(), chain->Builder().Buffer(), &chain->Builder().Texts());
    visitor.SetSelection(selection);
    visitor.SetCancellation(std::move(cancel));
    // A null root visits nothing and returns a chain that was fed no tokens; the cancellation
    // check is skipped then as well.
    if (visitor.VisitPredicate(root)) {
        visitor.ThrowIfCancelled();
        visitor.VisitElement(root);
    }
    // Moving the pointer leaves the TreeContext at its address, so the raw pointer given to the
    // factory stays good for as long as the chain lives.
    chain->context_ = std::move(context);
    return chain;
}

FormatResult PhpFormatter::FormatSelection(syntax::ast::LangElement* root, syntax::ISourceTokenProvider* tokens,
                                           std::shared_ptr<settings::IFormatSettings> settings, syntax::Span selection,
                                           std::stop_token cancel, ChainConfiguration configuration) {
    auto chain = FormatCode(root, tokens, std::move(settings), selection, std::move(cancel), configuration);
    FormatResult result;
    result.Span = chain->Outer()->SourceCodeSpan();
    result.Text = chain->Outer()->GetSourceCode();
    return result;
}

} // namespace quorvale::php::formatter
