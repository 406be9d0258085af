// The places of one local variable that the editor renames together while
// the user types in one of them: kept between requests, its spans carried
// through the edits made since.
#pragma once

#include "protocol/LinkedEditingRangeParams.h"
#include "protocol/LinkedEditingRanges.h"
#include "text/ITextSnap.h"
#include "text/Span.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;
class PhpTextDocument;
class WorkspaceProject;

class LinkedEditingSession {
public:
    using Snapshot = std::shared_ptr<const text::snapshot::ITextSnap>;

    /// The empty session: it applies nowhere.
    LinkedEditingSession() = default;
    /// The element's span and its references' spans on `snapshot`, a text of
    /// the document `fileName` (its URI text).
    LinkedEditingSession(Snapshot snapshot, syntax::Span element, std::vector<syntax::Span> references,
                         std::u16string fileName);

    /// The local variable at the position with its references, in a plain
    /// PHP document (never a template); the empty session otherwise.
    static LinkedEditingSession
    CreateSession(PhpLanguageServer& server, WorkspaceProject& project,
                  const quorvale::languageserver::protocol::LinkedEditingRangeParams& params);

    bool IsEmpty() const noexcept { return !snapshot_; }
    /// The document is the session's and the position lies on the variable
    /// (both ends count) as it reads now, still a variable name.
    bool IsAppliableTo(const PhpTextDocument& document, quorvale::languageserver::protocol::Position position) const;
    bool IsAppliableTo(std::u16string_view uri, const Snapshot& current,
                       quorvale::languageserver::protocol::Position position) const;
    /// Letters, decimal digits and "_", after an optional leading "$"; the
    /// empty text passes.
    static bool IsTrackedVariableName(std::u16string_view text);
    /// The references' ranges on `snapshot`; none for the empty session.
    std::optional<quorvale::languageserver::protocol::LinkedEditingRanges>
    GetEditingRanges(const Snapshot& snapshot) const;

private:
    Snapshot snapshot_;
    syntax::Span element_ = syntax::Span::Invalid();
    std::vector<syntax::Span> references_;
    std::u16string fileName_;
};

} // namespace quorvale::php::languageserver
