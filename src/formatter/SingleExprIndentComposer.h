// Indent: a continuation line gets one level per bracketed construct around
// it that began on an earlier output line.
#pragma once

#include "formatter/ExpressionIndentComposer.h"

#include <functional>
#include <unordered_map>
#include <vector>

namespace quorvale::php::formatter {

class SingleExprIndentComposer final : public ExprIndentComposer {
public:
    /// A null `settings` is an argument error naming "settings".
    SingleExprIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                             settings::IFormatSettings* settings, int32_t tabSize);

    using LineOf = std::function<int32_t(int64_t)>;
    /// Walks the earlier siblings from the nearest backwards: while one ends
    /// on the line, the line becomes the one it starts on. The plain form,
    /// which looks at every earlier sibling.
    static int32_t UpdateLineBasedOnPreviousSiblingsPlain(int32_t line, syntax::ast::LangElement* element,
                                                          const LineOf& lineOf);
    /// The same walk over an index of the parent's children, stopping at the
    /// first sibling that does not end on the line: earlier siblings end no
    /// later, so none of them could.
    int32_t UpdateCurrentLineBasedOnPreviousSiblings(int32_t line, syntax::ast::LangElement* element,
                                                     const LineOf& lineOf);

protected:
    void IndentExprLine(syntax::Tokens token, syntax::Span expression, syntax::Span tokenSpan) override;

private:
    int32_t DetermineIndentExpressionLevel(int32_t startLine, syntax::Span tokenSpan);
    bool IsAtBounds(syntax::Tokens token, syntax::Span span) const;
    /// The children of `parent` in order, with the index of each, kept for the run.
    struct Siblings {
        std::vector<syntax::ast::LangElement*> Children;
        std::unordered_map<const syntax::ast::LangElement*, int32_t> Index;
    };
    const Siblings& SiblingsOf(syntax::ast::LangElement* parent);

    std::unordered_map<const syntax::ast::LangElement*, Siblings> siblings_;
    std::size_t cachedChildren_ = 0;
};

} // namespace quorvale::php::formatter
