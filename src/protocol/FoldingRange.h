// A foldable region. Both character members are always sent; written by its
// own writer, read by its own converter.
#pragma once

#include "protocol/FoldingRangeConverter.h"
#include "protocol/Range.h"
#include "support/IJsonSerializable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvale::php::languageserver::protocol {

struct FoldingRange final : quorvale::languageserver::jsonrpc::IJsonSerializable {
    using JsonConverter = converters::FoldingRangeConverter;

    std::optional<std::u16string> kind;
    int32_t startLine = 0;
    int32_t startCharacter = 0;
    int32_t endLine = 0;
    int32_t endCharacter = 0;

    FoldingRange() = default;
    explicit FoldingRange(const quorvale::languageserver::protocol::Range& range,
                          std::optional<std::u16string> kind = std::nullopt)
        : kind(std::move(kind)), startLine(range.Start.Line), startCharacter(range.Start.Character),
          endLine(range.End.Line), endCharacter(range.End.Character) {}
    FoldingRange(const FoldingRange&) = default;
    FoldingRange(FoldingRange&&) noexcept = default;
    FoldingRange& operator=(const FoldingRange&) = default;
    FoldingRange& operator=(FoldingRange&&) noexcept = default;
    ~FoldingRange() = default;

    /// {"startLine","startCharacter","endLine","endCharacter"[,"kind"]}; an
    /// empty kind is left out like a missing one.
    void Serialize(quorvale::languageserver::jsonrpc::JsonWriter& writer) const override;
};

} // namespace quorvale::php::languageserver::protocol
