// The one composer that changes more than white space: the letter case of
// true, false and null, and a trailing comma after the last item of a list
// that ends on a line of its own.
#pragma once

#include "formatter/WrapperComposer.h"
#include "formatter/settings/Casing.h"
#include "formatter/settings/IFormatSettings.h"
#include "syntax/LanguageFeatures.h"

namespace quorvale::php::formatter {

class CodeConversionComposer final : public WrapperComposer {
public:
    /// `features` is the document's language level.
    CodeConversionComposer(visitor::TreeContext* context, IFormattingComposer* inner, IWhiteSpaceService* whiteSpace,
                           settings::IFormatSettings* settings, syntax::LanguageFeatures features)
        : WrapperComposer(context, inner, whiteSpace), settings_(settings), features_(features) {}

    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

    /// The word in the casing asked for; `text` must be true, false or null in
    /// some letter case. The result lives for the process.
    static std::u16string_view ApplyCasing(std::u16string_view text, settings::Casing casing);

private:
    bool WasLastItem(const visitor::ScopeEntry& d);

    settings::IFormatSettings* settings_;
    syntax::LanguageFeatures features_;
    visitor::ScopeEntry previousScope_;
};

} // namespace quorvale::php::formatter
