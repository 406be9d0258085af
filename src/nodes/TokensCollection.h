// Records the comments, PHP regions and directive comments of a parse from
// the raw tokens the lexer hands out.
#pragma once

#include "nodes/CodeComments.h"
#include "parser/ITokenObserver.h"

#include <memory>
#include <vector>

namespace quorvale::php::nodes {

/// Installed as the lexer provider's token observer for one parse; the
/// parser's adapter still drops the trivia it sees here.
class TokensCollection final : public syntax::ITokenObserver {
public:
    void OnToken(int32_t token, syntax::Span position, std::u16string_view text,
                 syntax::PHPDocBlock* docBlock) override;

    const std::vector<syntax::PHPDocBlock*>& PhpDocBlocks() const noexcept { return docBlocks_; }
    /// What was recorded, moved out; the collection is empty afterwards.
    std::shared_ptr<const CodeComments> TakeComments();

private:
    std::vector<syntax::PHPDocBlock*> docBlocks_;
    std::vector<syntax::Span> blockComments_;
    std::vector<syntax::Span> lineComments_;
    std::vector<CodeCommentDirective> directives_;
    std::vector<CodeComments::Region> regions_;
    syntax::Span openTag_ = syntax::Span::Invalid();
};

} // namespace quorvale::php::nodes
