// Small helpers shared by the Blade tests.
#pragma once

#include "text/Span.h"
#include "text/Utf.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::blade::testing {

inline std::u16string U(std::string_view utf8) {
    return text::Utf8ToUtf16(utf8);
}
inline std::string N(std::u16string_view utf16) {
    return text::Utf16ToUtf8(utf16);
}
inline std::string Cut(std::u16string_view text, syntax::Span span) {
    if (!span.IsValid())
        return "<none>";
    return N(text.substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length())));
}

/// Every element of a lazy sequence, in order.
template <typename Sequence>
auto Collect(const Sequence& sequence) {
    std::vector<std::remove_cvref_t<decltype(*sequence.begin())>> items;
    for (const auto& item : sequence)
        items.push_back(item);
    return items;
}

} // namespace quorvale::php::blade::testing
