// A range to select, with the next larger one as its parent.
#pragma once

#include "protocol/Range.h"

#include <memory>

namespace quorvale::php::languageserver::protocol {

struct SelectionRange {
    quorvale::languageserver::protocol::Range Range;
    /// Missing for the outermost range.
    std::shared_ptr<SelectionRange> Parent;

    SelectionRange() = default;
    explicit SelectionRange(const quorvale::languageserver::protocol::Range& range,
                            std::shared_ptr<SelectionRange> parent = nullptr)
        : Range(range), Parent(std::move(parent)) {}
    SelectionRange(const SelectionRange&) = default;
    SelectionRange(SelectionRange&&) noexcept = default;
    SelectionRange& operator=(const SelectionRange&) = default;
    SelectionRange& operator=(SelectionRange&&) noexcept = default;
    /// Releases a long chain of parents one by one instead of recursively.
    ~SelectionRange() {
        std::shared_ptr<SelectionRange> next = std::move(Parent);
        while (next && next.use_count() == 1)
            next = std::move(next->Parent);
    }

    static constexpr auto JsonMembers() {
        using quorvale::languageserver::jsonrpc::Member;
        return std::tuple{Member("range", &SelectionRange::Range), Member("parent", &SelectionRange::Parent)};
    }
};

} // namespace quorvale::php::languageserver::protocol
