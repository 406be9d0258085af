// One proposal of a completion list. Written by its own writer; the three
// underscore fields join the sort, filter and edit texts on the wire
// without building a combined text, and are never read.
#pragma once

#include "protocol/Command.h"
#include "protocol/CompletionItemKind.h"
#include "protocol/CompletionItemLabelDetails.h"
#include "protocol/CompletionItemTag.h"
#include "protocol/InsertTextFormat.h"
#include "protocol/MarkupContent.h"
#include "protocol/TextEdit.h"
#include "support/IJsonSerializable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct CompletionItem final : jsonrpc::IJsonSerializable {
    std::optional<std::u16string> Label;
    std::optional<CompletionItemLabelDetails> LabelDetails;
    bool PreSelect = false;
    CompletionItemKind Kind{};
    std::optional<std::vector<CompletionItemTag>> Tags;
    std::optional<MarkupContent> Documentation;
    std::optional<std::u16string> FilterText;
    std::optional<std::u16string> SortText;
    std::optional<protocol::TextEdit> TextEdit;
    std::optional<std::u16string> TextEditText;
    std::optional<std::vector<protocol::TextEdit>> AdditionalTextEdits;
    protocol::InsertTextFormat InsertTextFormat = protocol::InsertTextFormat::Undefined;
    std::optional<protocol::Command> Command;
    /// Lets "completionItem/resolve" find the item's full form again: the
    /// list's generation in the high part, the item's index in the low 32 bits.
    std::optional<int64_t> data;

    /// Put in front of the sort text.
    std::optional<std::u16string> _sortTextPrefix;
    /// Put behind the filter text.
    std::optional<std::u16string> _FilterTextSuffix;
    /// Put behind the edit's new text, or behind the edit text.
    std::optional<std::u16string> _TextEditSuffix;

    CompletionItem() = default;
    CompletionItem(const CompletionItem&) = default;
    CompletionItem(CompletionItem&&) noexcept = default;
    CompletionItem& operator=(const CompletionItem&) = default;
    CompletionItem& operator=(CompletionItem&&) noexcept = default;
    ~CompletionItem() = default;

    void Serialize(jsonrpc::JsonWriter& writer) const override;

    static constexpr auto JsonMembers() {
        using jsonrpc::Member;
        return std::tuple{Member("label", &CompletionItem::Label),
                          Member("labelDetails", &CompletionItem::LabelDetails),
                          Member("preselect", &CompletionItem::PreSelect),
                          Member("kind", &CompletionItem::Kind),
                          Member("tags", &CompletionItem::Tags),
                          Member("documentation", &CompletionItem::Documentation),
                          Member("filterText", &CompletionItem::FilterText),
                          Member("sortText", &CompletionItem::SortText),
                          Member("textEdit", &CompletionItem::TextEdit),
                          Member("textEditText", &CompletionItem::TextEditText),
                          Member("additionalTextEdits", &CompletionItem::AdditionalTextEdits),
                          Member("insertTextFormat", &CompletionItem::InsertTextFormat),
                          Member("command", &CompletionItem::Command),
                          Member("data", &CompletionItem::data)};
    }
};

} // namespace quorvale::languageserver::protocol
