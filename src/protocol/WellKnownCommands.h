// The arguments of the server's own command "quorvale:formatCode": the code,
// then the start and end offsets as decimal text.
#pragma once

#include "text/Span.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct WellKnownCommands {
    static constexpr std::u16string_view FormatCode = u"quorvale:formatCode";

    /// The span from start to end when both are integers and end >= start,
    /// else the invalid span. A negative start fails as Span does.
    static php::syntax::Span ArgumentToSpan(const std::optional<std::u16string>& start,
                                            const std::optional<std::u16string>& end);

    /// The code (first argument) and, with at least three arguments, the span
    /// of the second and third. True when there is a code.
    static bool UnpackFormatCode(const std::optional<std::vector<std::optional<std::u16string>>>& arguments,
                                 std::optional<std::u16string>& code, php::syntax::Span& span);
};

} // namespace quorvale::languageserver::protocol
