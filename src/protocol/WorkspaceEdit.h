// Edits of many documents, which the editor applies as one change. An edit
// only grows: entries, list items and annotations are never removed.
#pragma once

#include "protocol/ChangeAnnotation.h"
#include "protocol/RenameFile.h"
#include "protocol/TextDocumentEdit.h"
#include "protocol/TextEdit.h"
#include "protocol/WorkspaceEditConverter.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvale::languageserver::protocol {

class WorkspaceEdit {
public:
    using JsonConverter = WorkspaceEditConverter;

    /// Edit lists are shared, not copied, between edits that absorb one
    /// another; a stored list is never changed afterwards.
    using TextEditList = std::shared_ptr<const std::vector<TextEdit>>;
    /// Entries in the order in which they were first added.
    using ChangesMap = std::vector<std::pair<std::u16string, TextEditList>>;
    using AnnotationsMap = std::vector<std::pair<std::u16string, ChangeAnnotation>>;
    using DocumentChange = std::variant<TextDocumentEdit, RenameFile>;

    std::optional<ChangesMap> Changes;
    std::optional<std::vector<DocumentChange>> DocumentChanges;
    std::optional<AnnotationsMap> ChangeAnnotations;

    WorkspaceEdit() = default;
    /// One document's edits, stored as given (even when empty).
    WorkspaceEdit(std::u16string uri, TextEditList edits);

    /// Adds one document's edits, merged with the ones it already has.
    /// False, and nothing changes, when `edits` is missing or empty.
    bool Add(std::u16string_view uri, TextEditList edits);
    /// Adds the whole `other` edit: its documents' edits merged in order,
    /// its document changes appended, its annotations under ids not yet
    /// present. A missing `other` changes nothing.
    WorkspaceEdit& Add(const WorkspaceEdit* other);

    /// The edits of `uri`, or null.
    const TextEditList* Find(std::u16string_view uri) const;

    /// `first` followed by the edits of `second` that equal none of
    /// `first`'s. Returns `first` itself (no allocation) when `second` adds
    /// nothing, `second` itself when `first` is missing or empty.
    static TextEditList Merge(TextEditList first, TextEditList second);
};

} // namespace quorvale::languageserver::protocol
