// A return type, and with a wrapped parameter list the body's "{", stay on
// the line of the closing ")".
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/settings/IFormatSettings.h"

namespace quorvale::php::formatter {

class ReturnTypeCompacting final : public WrapperComposer {
public:
    ReturnTypeCompacting(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                         settings::IFormatSettings* settings)
        : WrapperComposer(context, inner, whiteSpace), settings_(settings) {}
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    settings::IFormatSettings* settings_;
    bool afterParameters_ = false;
    bool keepTogether_ = false;
};

} // namespace quorvale::php::formatter
