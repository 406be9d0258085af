// The detail and the description shown next to a completion label. The
// description may be given as the names of a namespace, joined only when
// written.
#pragma once

#include "support/IJsonSerializable.h"
#include "support/JsonMember.h"
#include "syntax/Name.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CompletionItemLabelDetails final : jsonrpc::IJsonSerializable {
    std::optional<std::u16string> Detail;
    std::optional<std::u16string> Description;

    CompletionItemLabelDetails() = default;
    CompletionItemLabelDetails(const CompletionItemLabelDetails&) = default;
    CompletionItemLabelDetails(CompletionItemLabelDetails&&) noexcept = default;
    CompletionItemLabelDetails& operator=(const CompletionItemLabelDetails&) = default;
    CompletionItemLabelDetails& operator=(CompletionItemLabelDetails&&) noexcept = default;
    ~CompletionItemLabelDetails() = default;

    /// The same detail, no description, and the description built from
    /// `names` when written.
    CompletionItemLabelDetails With(std::vector<php::syntax::Name> names) const;
    const std::optional<std::vector<php::syntax::Name>>& DescriptionNames() const noexcept { return names_; }

    /// Whether any of the three members is present (an empty text counts).
    bool HasAny() const noexcept { return Detail || Description || names_; }

    void Serialize(jsonrpc::JsonWriter& writer) const override;
    /// "description": "[" + the names joined by backslashes + "]", cut at
    /// the first name that does not fit 128 characters (then also without
    /// the closing bracket when that does not fit either).
    static void SerializeDescription(jsonrpc::JsonWriter& writer, std::span<const php::syntax::Name> names);

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("detail", &CompletionItemLabelDetails::Detail),
                          jsonrpc::Member("description", &CompletionItemLabelDetails::Description)};
    }

private:
    std::optional<std::vector<php::syntax::Name>> names_;
};

} // namespace quorvale::languageserver::protocol
