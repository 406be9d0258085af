// An empty function or method body becomes "{}".
#pragma once

#include "formatter/WrapperComposer.h"

#include <vector>

namespace quorvale::php::formatter {

/// Holds the tokens from the body's first token to "}": an empty body then
/// passes as its "{" alone, and a comment before or inside the braces gives
/// everything back unchanged.
class EmptyFuncCompacting final : public WrapperComposer {
public:
    using WrapperComposer::WrapperComposer;
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override;

private:
    struct Held {
        syntax::Tokens Code;
        std::u16string_view Text;
        syntax::Span Where;
    };
    bool StartsEmptyBody() const;
    void GiveBack();

    std::vector<Held> held_;
    bool buffering_ = false;
    bool beforeBrace_ = false;
    bool armed_ = true;
};

} // namespace quorvale::php::formatter
