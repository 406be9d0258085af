// One private token buffer kept between compose requests: the editor asks at
// keystrokes of one document, and the kept buffer re-lexes only from the first
// line an edit changed. A request that finds it taken (another one runs) or
// made for another document lexes a buffer of its own.
#pragma once

#include "syntax/lexer/TokensBuffer.h"
#include "text/ITextSnap.h"

#include <memory>
#include <mutex>

namespace quorvale::php::languageserver {

class PhpTextDocument;

class ComposeTokensCache {
public:
    /// A buffer over `content` for the request's own use: the kept one,
    /// carried to `content`, when it was kept for `document`; else a new one.
    std::shared_ptr<codesense::parser::TokensBuffer> Take(const std::shared_ptr<PhpTextDocument>& document,
                                                          const std::shared_ptr<text::snapshot::ITextSnap>& content);
    /// Keeps `tokens` for the next request on `document`.
    void Give(const std::shared_ptr<PhpTextDocument>& document,
              std::shared_ptr<codesense::parser::TokensBuffer> tokens);

private:
    std::mutex lock_;
    std::weak_ptr<PhpTextDocument> document_;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens_;
};

} // namespace quorvale::php::languageserver
