// Whether the settings recommend (promote) a code action.
#pragma once

#include <string_view>

namespace quorvale::php::formatter::settings {

class IFormatCodeActions {
public:
    virtual ~IFormatCodeActions() = default;
    virtual bool IsRecommendedCodeAction(std::u16string_view name) = 0;
};

} // namespace quorvale::php::formatter::settings
