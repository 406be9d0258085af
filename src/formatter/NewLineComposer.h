// Statements, class members and case items each start on their own line.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/settings/IFormatSettings.h"

#include <vector>

namespace quorvale::php::formatter {

class NewLineComposer final : public WrapperComposer {
public:
    NewLineComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                    settings::IFormatSettings* settings)
        : WrapperComposer(context, inner, whiteSpace), settings_(settings) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    /// The statement holding the token, or the case item or member inside it.
    syntax::ast::LangElement* CurrentElement() const;
    bool BreakWanted(syntax::Tokens token, syntax::ast::LangElement* current);
    /// A function's body block that KeepFunctionsOnOneLine keeps on its line.
    bool KeptOnOneLine(const syntax::ast::LangElement* block) const;

    settings::IFormatSettings* settings_;
    syntax::ast::LangElement* previous_ = nullptr;
    bool afterLambdaBrace_ = false;
    // Blocks whose statements this run moved to lines of their own, innermost
    // last. Their "}" follows onto its own line too: a body written on one
    // line (a closure inside a call) would otherwise keep its "}" after the
    // last statement, and the next run would break it there.
    std::vector<const syntax::ast::LangElement*> brokenBlocks_;
};

} // namespace quorvale::php::formatter
