// The order and equality of declaration nodes: by kind, then by name
// ignoring case.
#pragma once

#include "text/SharedString.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::nodes {

class NodeComparer {
public:
    NodeComparer() = delete;

    /// The same object, or the same kind and equal names.
    static bool EqualsImpl(const INode* a, const INode* b);
    /// Missing texts are never equal to anything but the same object.
    static bool EqualsImpl(const text::SharedString& a, const text::SharedString& b) noexcept;
    static bool EqualsImpl(std::u16string_view a, std::u16string_view b) noexcept;
    /// 0 for equal nodes; a missing node sorts first; then the kinds as
    /// signed numbers; then the names ignoring case.
    static int32_t CompareImpl(const INode* a, const INode* b);

    /// Code units compared after simple upper-casing; negative, 0 or positive.
    static int32_t CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept;
    static int32_t CompareOrdinal(std::u16string_view a, std::u16string_view b) noexcept;
    /// The hash that agrees with `CompareOrdinalIgnoreCase` equality.
    static std::size_t HashOrdinalIgnoreCase(std::u16string_view text) noexcept;
};

} // namespace quorvale::php::nodes
