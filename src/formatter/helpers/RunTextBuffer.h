// Texts made up during one formatting run, kept until the run ends.
#pragma once

#include <memory_resource>
#include <string_view>

namespace quorvale::php::formatter::helpers {

/// One monotonic buffer per run: a made-up text ("$" + name, a number
/// printed from its value) costs a bump of a pointer, and every view handed
/// down the chain stays valid until the run is discarded.
class RunTextBuffer {
public:
    RunTextBuffer() = default;
    RunTextBuffer(const RunTextBuffer&) = delete;
    RunTextBuffer& operator=(const RunTextBuffer&) = delete;

    std::u16string_view Store(std::u16string_view a, std::u16string_view b = {}) {
        std::size_t size = a.size() + b.size();
        if (size == 0)
            return {};
        auto* data = static_cast<char16_t*>(resource_.allocate(size * sizeof(char16_t), alignof(char16_t)));
        std::char_traits<char16_t>::copy(data, a.data(), a.size());
        std::char_traits<char16_t>::copy(data + a.size(), b.data(), b.size());
        return {data, size};
    }

private:
    std::pmr::monotonic_buffer_resource resource_{4096};
};

} // namespace quorvale::php::formatter::helpers
