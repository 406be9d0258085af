#include "protocol/WorkspaceEdit.h"

#include "protocol/CommonRpcContext.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"
#include "text/ListObjectPool.h"
#include "text/doccomments/ObjectPoolsExtensions.h"

#include <algorithm>

namespace quorvale::languageserver::protocol {

WorkspaceEdit::WorkspaceEdit(std::u16string uri, TextEditList edits) {
    Changes.emplace();
    Changes->reserve(1);
    Changes->emplace_back(std::move(uri), std::move(edits));
}

const WorkspaceEdit::TextEditList* WorkspaceEdit::Find(std::u16string_view uri) const {
    if (!Changes)
        return nullptr;
    for (const auto& [key, list] : *Changes)
        if (key == uri)
            return &list;
    return nullptr;
}

bool WorkspaceEdit::Add(std::u16string_view uri, TextEditList edits) {
    if (!edits || edits->empty())
        return false;
    if (!Changes) {
        Changes.emplace();
        Changes->reserve(1);
    }
    for (auto& [key, list] : *Changes) {
        if (key == uri) {
            list = Merge(list, std::move(edits));
            return true;
        }
    }
    Changes->emplace_back(std::u16string(uri), std::move(edits));
    return true;
}

WorkspaceEdit& WorkspaceEdit::Add(const WorkspaceEdit* other) {
    if (!other)
        return *this;
    if (other == this) {
        // Appending a list to itself would read it while it grows.
        const WorkspaceEdit copy = *other;
        return Add(&copy);
    }
    if (other->Changes && !other->Changes->empty()) {
        if (Changes) {
            for (const auto& [uri, list] : *other->Changes)
                Add(uri, list);
        } else {
            Changes = other->Changes;
        }
    }
    if (other->DocumentChanges && !other->DocumentChanges->empty()) {
        if (DocumentChanges)
            DocumentChanges->insert(DocumentChanges->end(), other->DocumentChanges->begin(),
                                    other->DocumentChanges->end());
        else
            DocumentChanges = other->DocumentChanges;
    }
    if (other->ChangeAnnotations && !other->ChangeAnnotations->empty()) {
        if (ChangeAnnotations) {
            for (const auto& entry : *other->ChangeAnnotations) {
                bool present = std::any_of(ChangeAnnotations->begin(), ChangeAnnotations->end(),
                                           [&](const auto& mine) { return mine.first == entry.first; });
                if (!present)
                    ChangeAnnotations->push_back(entry);
            }
        } else {
            ChangeAnnotations = other->ChangeAnnotations;
        }
    }
    return *this;
}

WorkspaceEdit::TextEditList WorkspaceEdit::Merge(TextEditList first, TextEditList second) {
    if (!second || second->empty())
        return first;
    if (!first || first->empty())
        return second;
    using Pool = php::syntax::ListObjectPool<TextEdit>;
    std::vector<TextEdit>* merged = nullptr;
    auto scope = php::doccomments::ObjectPoolsExtensions::Scoped(Pool::Pool(), merged);
    merged->assign(first->begin(), first->end());
    for (const TextEdit& edit : *second)
        if (std::find(first->begin(), first->end(), edit) == first->end())
            merged->push_back(edit);
    if (merged->size() > first->size())
        return std::make_shared<const std::vector<TextEdit>>(merged->begin(), merged->end());
    return first;
}

bool WorkspaceEditConverter::Read(jsonrpc::JsonReader& reader, WorkspaceEdit&) {
    return reader.Fail("The JSON value could not be converted to WorkspaceEdit: it is never read.");
}

void WorkspaceEditConverter::Write(jsonrpc::JsonWriter& writer, const WorkspaceEdit& value) {
    using Writing = jsonrpc::JsonSerializer<jsonrpc::CommonRpcContext::WriteInstance>;
    writer.WriteStartObject();
    if (value.Changes) {
        writer.WritePropertyName("changes");
        writer.WriteStartObject();
        for (const auto& [uri, list] : *value.Changes) {
            writer.WritePropertyName(uri);
            Writing::Write(writer, list);
        }
        writer.WriteEndObject();
    }
    if (value.DocumentChanges) {
        writer.WritePropertyName("documentChanges");
        writer.WriteStartArray();
        for (const auto& change : *value.DocumentChanges)
            std::visit([&](const auto& item) { Writing::Write(writer, item); }, change);
        writer.WriteEndArray();
    }
    if (value.ChangeAnnotations) {
        writer.WritePropertyName("changeAnnotations");
        writer.WriteStartObject();
        for (const auto& [id, annotation] : *value.ChangeAnnotations) {
            writer.WritePropertyName(id);
            Writing::Write(writer, annotation);
        }
        writer.WriteEndObject();
    }
    writer.WriteEndObject();
}

} // namespace quorvale::languageserver::protocol
