#include "server/ComposeTokensCache.h"

#include "protocol/TextDocument.h"
#include "server/documents/PhpTextDocument.h"

#include <algorithm>

namespace quorvale::php::languageserver {

std::shared_ptr<codesense::parser::TokensBuffer>
ComposeTokensCache::Take(const std::shared_ptr<PhpTextDocument>& document,
                         const std::shared_ptr<text::snapshot::ITextSnap>& content) {
    std::shared_ptr<codesense::parser::TokensBuffer> tokens;
    {
        std::lock_guard lock(lock_);
        if (document_.lock() == document)
            tokens = std::move(tokens_);
    }
    if (!tokens || tokens->Features() != document->LanguageFeatures())
        return std::make_shared<codesense::parser::TokensBuffer>(content, document->LanguageFeatures());
    if (tokens->Snapshot() != content) {
        // A request that read the text before another one ran may find the
        // buffer on a newer text than its own: the edits are followed
        // forwards only, so both ways are asked and the earlier taken.
        using ::quorvale::languageserver::textdocument::TextDocument;
        const text::snapshot::ITextSnap* kept = tokens->Snapshot().get();
        tokens->Invalidate(std::min(TextDocument::DetermineFirstChange(kept, content.get()),
                                    TextDocument::DetermineFirstChange(content.get(), kept)),
                           content);
    }
    return tokens;
}

void ComposeTokensCache::Give(const std::shared_ptr<PhpTextDocument>& document,
                              std::shared_ptr<codesense::parser::TokensBuffer> tokens) {
    std::lock_guard lock(lock_);
    document_ = document;
    tokens_ = std::move(tokens);
}

} // namespace quorvale::php::languageserver
