// Closure bodies follow their `function` line: when that line got more
// indentation than its statement's first line, the body and the closing brace
// move right by as much.
#pragma once

#include "formatter/IndentCountingComposer.h"
#include "formatter/settings/IFormatSettings.h"

#include <unordered_map>

namespace quorvale::php::syntax::ast {
class LambdaFunctionExpr;
class Statement;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::formatter {

class LambdaIndentComposer final : public IndentCountingComposer {
public:
    /// A null `settings` is an argument error naming "settings".
    LambdaIndentComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                         settings::IFormatSettings* settings, int32_t tabSize);

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    /// The largest shift of the closures around the token.
    int32_t ClosureShift() const;
    void PrintIndent(int32_t columns);

    const syntax::ast::Statement* statement_ = nullptr;
    /// The first value stored for a key stays.
    std::unordered_map<const syntax::ast::LambdaFunctionExpr*, int32_t> shifts_;
    std::unordered_map<const syntax::ast::Statement*, int32_t> statementIndents_;
    /// The column at the start of the current output line.
    int32_t lineIndent_ = 0;
    bool afterIndent_ = false;
};

} // namespace quorvale::php::formatter
