/*
 * Sorts raw lexer tokens into comment lists and PHP regions, one OnToken call per token, until
 * TakeComments moves everything into one shared constant object. Besides the lists, the state
 * between tokens is the pending open tag, which the next close tag or token 0 turns into a region.
 */
#include "nodes/TokensCollection.h"

#include "nodes/CodeCommentDirectiveParser.h"
#include "syntax/Tokens.h"

namespace quorvale::php::nodes {

using syntax::Tokens;

void TokensCollection::OnToken(int32_t token, syntax::Span position, std::u16string_view text,
                               syntax::PHPDocBlock* docBlock) {
    switch (token) {
    case static_cast<int32_t>(Tokens::T_OPEN_TAG):
    case static_cast<int32_t>(Tokens::T_OPEN_TAG_WITH_ECHO):
        openTag_ = position;
        break;
    case static_cast<int32_t>(Tokens::T_CLOSE_TAG):
    case 0:
        // With no open tag pending, nothing is recorded, so token 0 right after a close tag adds
        // no second region.
        if (openTag_.IsValid()) {
            regions_.emplace_back(openTag_, position);
            openTag_ = syntax::Span::Invalid();
        }
        break;
    case static_cast<int32_t>(Tokens::T_DOC_COMMENT):
        if (docBlock)
            docBlocks_.push_back(docBlock);
        break;
    case static_cast<int32_t>(Tokens::T_COMMENT):
        if (text.starts_with(u"//") || text.starts_with(u"#")) {
            // Recorded whether or not the text also parses as a directive.
            lineComments_.push_back(position);
            CodeCommentDirective directive;
            if (CodeCommentDirectiveParser::TryParser(text, position, directive))
                directives_.push_back(std::move(directive));
        } else {
            // Block comments carry no directives.
            blockComments_.push_back(position);
        }
        break;
    default:
        break;
    }
}

std::shared_ptr<const CodeComments> TokensCollection::TakeComments() {
    auto comments =
        std::make_shared<const CodeComments>(std::move(blockComments_), std::move(docBlocks_), std::move(lineComments_),
                                             std::move(regions_), std::move(directives_));
    // A moved-from vector is valid but its content is unspecified; the clears guarantee the
    // emptiness.
    blockComments_.clear();
    docBlocks_.clear();
    lineComments_.clear();
    regions_.clear();
    directives_.clear();
    return comments;
}

} // namespace quorvale::php::nodes
