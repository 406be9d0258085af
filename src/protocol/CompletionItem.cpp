/*
 * Writes a completion item as one JSON object, in a fixed member order, leaving out members that
 * are unset or hold a default. The label is the exception: it is written even when missing, as
 * null, and it also stands in for the filter, sort or edit text when only the matching prefix or
 * suffix is set. Joined texts go through JsonHelper, label details through their own writer, and
 * the documentation, extra edits and command through the serializer.
 */
#include "protocol/CompletionItem.h"

#include "jsonrpc/JsonEncodedTexts.h"
#include "protocol/CommonRpcContext.h"
#include "protocol/JsonHelper.h"
#include "support/JsonWriter.h"

namespace quorvale::languageserver::protocol {

using jsonrpc::JsonEncodedTexts;
using jsonrpc::JsonHelper;

namespace {

// The view borrows the optional's text, so the argument must outlive it; an unset optional gives
// an empty view.
std::u16string_view ViewOf(const std::optional<std::u16string>& text) {
    return text ? std::u16string_view(*text) : std::u16string_view();
}

} // namespace

void CompletionItem::Serialize(jsonrpc::JsonWriter& writer) const {
    using Writing = jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::WriteInstance>;
    writer.WriteStartObject();
    writer.WritePropertyName(JsonEncodedTexts::Label);
    if (Label)
        writer.WriteStringValue(*Label);
    else
        writer.WriteNullValue();
    // HasAny counts an empty text as present, so the nested object may come out without members.
    if (LabelDetails && LabelDetails->HasAny()) {
        writer.WritePropertyName(JsonEncodedTexts::LabelDetails);
        LabelDetails->Serialize(writer);
    }
    if (PreSelect)
        writer.WriteBoolean("preselect", true);
    if (Kind != CompletionItemKind::Text)
        writer.WriteNumber(JsonEncodedTexts::Kind, static_cast<int32_t>(Kind));
    if (Tags) {
        writer.WritePropertyName(JsonEncodedTexts::Tags);
        writer.WriteStartArray();
        for (CompletionItemTag tag : *Tags)
            writer.WriteNumberValue(static_cast<int32_t>(tag));
        writer.WriteEndArray();
    }
    if (Documentation && Documentation->Value && !Documentation->Value->empty()) {
        writer.WritePropertyName("documentation");
        Writing::Write(writer, Documentation);
    }
    // With label "foo", no FilterText and the suffix "bar", the filter text is "foobar".
    if (FilterText || _FilterTextSuffix) {
        writer.WritePropertyName("filterText");
        JsonHelper::WriteStringValue(writer, FilterText ? ViewOf(FilterText) : ViewOf(Label),
                                     ViewOf(_FilterTextSuffix));
    }
    // The prefix "0" with label "count" and no SortText gives "0count", which lets a prefix group
    // items without changing their labels.
    if (_sortTextPrefix || SortText) {
        writer.WritePropertyName("sortText");
        JsonHelper::WriteStringValue(writer, ViewOf(_sortTextPrefix), SortText ? ViewOf(SortText) : ViewOf(Label));
    }
    // A full edit takes precedence: TextEditText is then not written, and the suffix goes to the
    // edit instead.
    if (TextEdit) {
        writer.WritePropertyName(JsonEncodedTexts::TextEdit);
        JsonHelper::WriteJsonValue(writer, *TextEdit, ViewOf(_TextEditSuffix));
    } else if (TextEditText || _TextEditSuffix) {
        writer.WritePropertyName(JsonEncodedTexts::TextEditText);
        JsonHelper::WriteStringValue(writer, TextEditText ? ViewOf(TextEditText) : ViewOf(Label),
                                     ViewOf(_TextEditSuffix));
    }
    if (AdditionalTextEdits) {
        writer.WritePropertyName("additionalTextEdits");
        Writing::Write(writer, *AdditionalTextEdits);
    }
    if (InsertTextFormat != protocol::InsertTextFormat::Undefined &&
        InsertTextFormat != protocol::InsertTextFormat::PlainText)
        writer.WriteNumber("insertTextFormat", static_cast<int32_t>(InsertTextFormat));
    if (Command) {
        writer.WritePropertyName("command");
        Writing::Write(writer, *Command);
    }
    if (data) {
        writer.WritePropertyName(JsonEncodedTexts::Data);
        writer.WriteNumberValue(*data);
    }
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
