// An open PHP document (or a file snapshot wrapped for background parsing):
// the editor's text, the PHP text the parser reads (a Blade template's
// projection), a token buffer, and the newest tree that parsed.
//
// Edits never parse: each one records the changed text as a dirty snapshot.
// `ParseDirty` (from the lazy re-parse step or from the first request that
// needs a tree) tries the newest dirty snapshot and at most two older ones and
// keeps the first that parses, so features keep a tree while the user types
// broken code; the syntax errors of the newest text reach the project's error
// bucket anyway.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/TextProjection.h"
#include "protocol/TextDocument.h"
#include "server/VersionStamp.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/TextChangeSideEffect.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/NodeKind.h"
#include "syntax/QualifiedName.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/ITextSnap.h"
#include "types/errors/CommonError.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class TypeDecl;
}

namespace quorvale::php::languageserver {

class IWorkerFactory;
class TypeMembersCounter;
class TypeMembersReferences;
class WorkspaceProject;

/// Edits arrive on the server's loop thread; lazy parsing runs on the
/// periodic worker; requests may call `ParseDirty` at the same time. Make
/// documents with `std::make_shared`: their units refer back to them weakly.
class PhpTextDocument : public quorvale::languageserver::textdocument::TextDocument,
                        public quorvale::languageserver::projection::ITextProjection,
                        public std::enable_shared_from_this<PhpTextDocument> {
public:
    using ITextSnap = text::snapshot::ITextSnap;
    using ClientUri = quorvale::languageserver::textdocument::ClientUri;
    using TextProjection = quorvale::languageserver::projection::TextProjection;
    using ErrorList = std::vector<php::controlflow::analysis::errors::CommonError>;

    /// The PHP text after one edit, and what the edit did to its structure.
    struct DirtySnapshot {
        std::shared_ptr<ITextSnap> Snapshot;
        TextChangeSideEffect Effect = TextChangeSideEffect::None;
        /// The template's projection made with this text (null for PHP files),
        /// so that a unit of an older text maps through its own pieces.
        std::shared_ptr<TextProjection> Projection;
        /// "Snapshot " + version + " (" + effect name + ")".
        std::u16string ToString() const;
    };

    /// A document the editor opened: a new snapshot owned by this document
    /// with the text and the stamp's version. The project may be null.
    PhpTextDocument(WorkspaceProject* project, ClientUri uri, std::u16string text, syntax::LanguageFeatures features,
                    VersionStamp stamp);
    /// A document over an existing snapshot (background parsing).
    PhpTextDocument(WorkspaceProject* project, ClientUri uri, std::shared_ptr<ITextSnap> snapshot,
                    syntax::LanguageFeatures features, VersionStamp stamp);
    ~PhpTextDocument() override;

    WorkspaceProject* Project() const noexcept { return project_; }
    /// The PHP text the parser reads: the snapshot itself, or a template's projection.
    std::shared_ptr<ITextSnap> ContentSnap() const;
    /// The projection of a Blade template; null for PHP files.
    std::shared_ptr<TextProjection> Projection() const;
    VersionStamp Stamp() const;
    syntax::LanguageFeatures LanguageFeatures() const noexcept;
    /// A level other than the current one drops the token buffer and the tree.
    void SetLanguageFeatures(syntax::LanguageFeatures features);
    /// Whether the editor's newest snapshot is owned by this document.
    bool IsLive() const;
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }
    /// Whether the editor has changed the text since it opened the document.
    bool IsEdited() const noexcept { return edited_.load(std::memory_order_acquire); }
    /// The last parse of this document made no tree or reported a syntax error.
    bool HasParseErrors() const noexcept { return hasParseErrors_.load(std::memory_order_acquire); }
    void SetHasParseErrors(bool value) noexcept { hasParseErrors_.store(value, std::memory_order_release); }

    /// The unit of the newest text that parsed (the file's tree); null until
    /// the first `ParseDirty`.
    std::shared_ptr<PhpSourceUnit> CurrentUnit() const;
    /// The unit made from the current content snapshot by its last parse,
    /// with the errors that parse reported; null before such a parse.
    std::shared_ptr<PhpSourceUnit> LastContentUnit(std::shared_ptr<const ErrorList>* errors = nullptr) const;
    /// Whether the newest text waits for its parse: an edit came after the
    /// last text a parse took up (parsed, or passed over as a retyped token
    /// after a failed parse), so every list of the file is of an older text
    /// and the parse to come publishes the file again.
    bool HasUnsettledText() const;
    /// The edits not parsed yet, oldest first: the newest
    /// `MaxOlderDirtyParses` + 1 of them, the only ones a parse tries.
    std::vector<DirtySnapshot> DirtySnapshots() const;

    /// The token buffer over the content snapshot, made on first use. One
    /// thread at a time may use a buffer.
    std::shared_ptr<codesense::parser::TokensBuffer> TokensBuffer();
    /// Cancelled when the text changes or the document is disposed.
    std::stop_token CurrentSnapshotToken();

    /// Applies the editor's edits, then records the new PHP text as a dirty
    /// snapshot with its side effect. False when nothing was applied. When an
    /// edit fails, the ones before it stay applied and the PHP text follows
    /// them before the failure goes on.
    bool
    ApplyChanges(int32_t version,
                 std::span<const quorvale::languageserver::protocol::TextDocumentContentChangeEvent> changes) override;
    /// Takes a newer snapshot (by stamp); false when the held stamp is not older.
    bool Update(std::shared_ptr<ITextSnap> snapshot, syntax::LanguageFeatures features);
    void UpdateText(std::shared_ptr<ITextSnap> content, std::shared_ptr<TextProjection> projection, VersionStamp stamp);
    /// A Blade template (by its uri) gets its projection and the projected
    /// content; any other file has no projection and the snapshot as content.
    static void BuildProjection(const ClientUri& uri, const std::shared_ptr<ITextSnap>& snapshot,
                                std::shared_ptr<ITextSnap>& content, std::shared_ptr<TextProjection>& projection);

    /// Older dirty snapshots tried after the newest one fails. A long run of
    /// broken edits to a large file would otherwise parse every text of it.
    static constexpr std::size_t MaxOlderDirtyParses = 2;

    /// Parses the dirty snapshots newest first, keeping the first that parses
    /// (true); after the newest at most `MaxOlderDirtyParses` older ones are
    /// tried, then the current tree stays. The list ends empty either way.
    /// Without a tree yet, the content is parsed, and a live document whose
    /// text never parses gets an empty tree. The reason names the caller, for
    /// diagnosis only.
    bool ParseDirty(std::u16string_view reason);
    /// Whether any document parsed a text of `LargeTextLength` units or more
    /// since the last call (which clears the mark).
    static bool TakeLargeParse() noexcept { return largeParse_.exchange(false, std::memory_order_acq_rel); }
    static constexpr int32_t LargeTextLength = 1 << 20;
    /// How many texts this document has parsed (every `TryParseSnapshot` of
    /// a snapshot), for diagnosis.
    int64_t ParsedTexts() const noexcept { return parsedTexts_.load(std::memory_order_relaxed); }
    /// Parses one snapshot; on success its unit becomes the current one. The
    /// errors of a parse of the current content go to the project. True when
    /// a tree was made.
    bool TryParseSnapshot(const std::shared_ptr<ITextSnap>& snapshot, std::u16string_view reason);
    /// The same with the projection that was made with that snapshot.
    bool TryParseSnapshot(const std::shared_ptr<ITextSnap>& snapshot, const std::shared_ptr<TextProjection>& projection,
                          std::u16string_view reason);

    void RefreshCancellationSource();

    /// The reference counters of this text's type members; null until the
    /// first `GetTypeMembers` after a parse.
    std::shared_ptr<TypeMembersReferences> ReferencesCounter() const;
    /// The counter of the type's members of the kind (`Method`, `Field`,
    /// `ClassConstant`), made and started on first request. Null without a
    /// project or a parsed tree.
    std::shared_ptr<TypeMembersCounter> GetTypeMembers(const syntax::ast::TypeDecl* type,
                                                       ::quorvale::languageserver::protocol::NodeKind kind,
                                                       IWorkerFactory& factory);
    /// The existing counter asked first; otherwise the first type of that name
    /// declared in the parsed tree.
    std::shared_ptr<TypeMembersCounter> GetTypeMembers(const syntax::QualifiedName& type,
                                                       ::quorvale::languageserver::protocol::NodeKind kind,
                                                       IWorkerFactory& factory);
    /// Cancels and drops the counters; the next request makes new ones.
    void DisposeReferencesCounter();
    /// Frees the current unit's texts on the first call; every call cancels
    /// the snapshot token.
    void Dispose() override;

    std::shared_ptr<const syntax::ILineBreaks> SourceSnapshot() const override;
    std::shared_ptr<const syntax::ILineBreaks> ContentSnapshot() const override;
    std::shared_ptr<const quorvale::languageserver::projection::ProjectionMappingList>
    ProjectionMapping() const override;

private:
    void Initialize(const std::shared_ptr<ITextSnap>& snapshot, syntax::LanguageFeatures features, VersionStamp stamp);
    /// Records the text a parse took up, then lets the project publish the
    /// lists it held for it.
    void Settle(const std::shared_ptr<ITextSnap>& snapshot);

    WorkspaceProject* project_;
    mutable std::mutex stateLock_;
    std::shared_ptr<ITextSnap> content_;
    std::shared_ptr<TextProjection> projection_;
    std::shared_ptr<codesense::parser::TokensBuffer> tokens_;
    std::shared_ptr<PhpSourceUnit> currentUnit_;
    std::shared_ptr<PhpSourceUnit> lastContentUnit_;
    std::shared_ptr<const ErrorList> lastContentErrors_;
    // The newest text a parse took up (guarded by stateLock_).
    std::shared_ptr<ITextSnap> settled_;
    std::shared_ptr<std::stop_source> cancellation_;
    // Published once per text under `referencesLock_` (the first table wins).
    mutable std::mutex referencesLock_;
    std::shared_ptr<TypeMembersReferences> references_;
    VersionStamp stamp_;
    std::atomic<int32_t> features_{0x1fff0};
    std::atomic<bool> disposed_{false};
    std::atomic<bool> hasParseErrors_{false};
    std::atomic<bool> edited_{false};
    std::atomic<int64_t> parsedTexts_{0};
    static inline std::atomic<bool> largeParse_{false};

    // Guards the dirty list; parses run under it, so a concurrent parse and
    // the append of an edit wait for a running parse.
    mutable std::mutex dirtyLock_;
    std::vector<DirtySnapshot> dirty_;
    // An edit dropped from the list had a side effect (guarded by dirtyLock_).
    bool droppedEffect_ = false;
};

} // namespace quorvale::php::languageserver
