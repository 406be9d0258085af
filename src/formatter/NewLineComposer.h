// Statements, class members and case items each start on their own line.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/settings/IFormatSettings.h"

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

    settings::IFormatSettings* settings_;
    syntax::ast::LangElement* previous_ = nullptr;
    bool afterLambdaBrace_ = false;
};

} // namespace quorvale::php::formatter
