#include "server/documents/PhpTextDocument.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "protocol/TextDocumentItem.h"
#include "server/WorkspaceProject.h"
#include "server/documents/TextChangeSideEffectHelper.h"
#include "server/workspace/TypeMembersReferences.h"
#include "services/BladeProjectionUtils.h"
#include "services/PathUtils2.h"
#include "support/OperationCanceledException.h"
#include "syntax/SyntaxError.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"

#include <algorithm>

namespace quorvale::php::languageserver {

using quorvale::languageserver::projection::ProjectionMappingList;
using quorvale::languageserver::projection::TextProjection;
using quorvale::languageserver::utils::BladeProjectionUtils;
using quorvale::languageserver::utils::PathUtils2;
using text::snapshot::TextSnap;

namespace {

quorvale::languageserver::protocol::TextDocumentItem
OpenedItem(const quorvale::languageserver::textdocument::ClientUri& uri, std::u16string text, int32_t version) {
    quorvale::languageserver::protocol::TextDocumentItem item;
    item.Uri = uri.ToString();
    item.Text = std::move(text);
    // A snapshot's version is never negative; a stamp may carry -1 (none).
    item.Version = std::max(version, 0);
    return item;
}

bool HasSyntaxError(const PhpTextDocument::ErrorList& errors) {
    return std::any_of(errors.begin(), errors.end(),
                       [](const auto& error) { return error.Info()->Code() == syntax::SyntaxError::SyntaxErrorId; });
}

} // namespace

std::u16string PhpTextDocument::DirtySnapshot::ToString() const {
    const auto* plain = dynamic_cast<const TextSnap*>(Snapshot.get());
    std::string version = std::to_string(plain ? plain->Version() : 0);
    std::u16string result = u"Snapshot ";
    result.append(version.begin(), version.end());
    result += u" (";
    result += TextChangeSideEffectName(Effect);
    result += u")";
    return result;
}

PhpTextDocument::PhpTextDocument(WorkspaceProject* project, ClientUri uri, std::u16string text,
                                 syntax::LanguageFeatures features, VersionStamp stamp)
    : TextDocument(OpenedItem(uri, std::move(text), stamp.Version)), project_(project) {
    SetUri(std::move(uri));
    Initialize(Snapshot(), features, stamp);
}

PhpTextDocument::PhpTextDocument(WorkspaceProject* project, ClientUri uri, std::shared_ptr<ITextSnap> snapshot,
                                 syntax::LanguageFeatures features, VersionStamp stamp)
    : TextDocument(std::move(uri), std::move(snapshot)), project_(project) {
    Initialize(Snapshot(), features, stamp);
}

PhpTextDocument::~PhpTextDocument() = default;

void PhpTextDocument::Initialize(const std::shared_ptr<ITextSnap>& snapshot, syntax::LanguageFeatures features,
                                 VersionStamp stamp) {
    std::shared_ptr<ITextSnap> content;
    std::shared_ptr<TextProjection> projection;
    BuildProjection(Uri(), snapshot, content, projection);
    std::lock_guard lock(stateLock_);
    content_ = std::move(content);
    projection_ = std::move(projection);
    features_.store(static_cast<int32_t>(features), std::memory_order_release);
    stamp_ = stamp;
}

void PhpTextDocument::BuildProjection(const ClientUri& uri, const std::shared_ptr<ITextSnap>& snapshot,
                                      std::shared_ptr<ITextSnap>& content,
                                      std::shared_ptr<TextProjection>& projection) {
    if (PathUtils2::IsBladeFile(uri.ToString())) {
        projection = BladeProjectionUtils::CreateBladeProjection(snapshot);
        content = projection->Content();
    } else {
        projection = nullptr;
        content = snapshot;
    }
}

std::shared_ptr<text::snapshot::ITextSnap> PhpTextDocument::ContentSnap() const {
    std::lock_guard lock(stateLock_);
    return content_;
}

std::shared_ptr<TextProjection> PhpTextDocument::Projection() const {
    std::lock_guard lock(stateLock_);
    return projection_;
}

VersionStamp PhpTextDocument::Stamp() const {
    std::lock_guard lock(stateLock_);
    return stamp_;
}

syntax::LanguageFeatures PhpTextDocument::LanguageFeatures() const noexcept {
    return static_cast<syntax::LanguageFeatures>(features_.load(std::memory_order_acquire));
}

void PhpTextDocument::SetLanguageFeatures(syntax::LanguageFeatures features) {
    if (features_.exchange(static_cast<int32_t>(features), std::memory_order_acq_rel) == static_cast<int32_t>(features))
        return;
    std::lock_guard lock(stateLock_);
    tokens_.reset();
    currentUnit_.reset();
}

bool PhpTextDocument::IsLive() const {
    auto snapshot = Snapshot();
    return snapshot && snapshot->Owner() == SnapOwnerHandle().get();
}

std::shared_ptr<PhpSourceUnit> PhpTextDocument::CurrentUnit() const {
    std::lock_guard lock(stateLock_);
    return currentUnit_;
}

std::shared_ptr<PhpSourceUnit> PhpTextDocument::LastContentUnit(std::shared_ptr<const ErrorList>* errors) const {
    std::lock_guard lock(stateLock_);
    if (errors)
        *errors = lastContentErrors_;
    return lastContentUnit_;
}

bool PhpTextDocument::HasUnsettledText() const {
    std::lock_guard lock(stateLock_);
    return content_ != settled_;
}

void PhpTextDocument::Settle(const std::shared_ptr<ITextSnap>& snapshot) {
    {
        std::lock_guard lock(stateLock_);
        settled_ = snapshot;
    }
    // After the record: a publisher that held the file before it is released
    // here, one after it sees the text settled.
    if (project_)
        project_->Errors().ReleaseHeld(Uri().ToString());
}

std::vector<PhpTextDocument::DirtySnapshot> PhpTextDocument::DirtySnapshots() const {
    std::lock_guard lock(dirtyLock_);
    return dirty_;
}

std::shared_ptr<codesense::parser::TokensBuffer> PhpTextDocument::TokensBuffer() {
    std::lock_guard lock(stateLock_);
    if (!tokens_)
        tokens_ = std::make_shared<codesense::parser::TokensBuffer>(content_, LanguageFeatures());
    return tokens_;
}

std::stop_token PhpTextDocument::CurrentSnapshotToken() {
    std::lock_guard lock(stateLock_);
    if (!cancellation_)
        cancellation_ = std::make_shared<std::stop_source>();
    return cancellation_->get_token();
}

void PhpTextDocument::RefreshCancellationSource() {
    std::shared_ptr<std::stop_source> old;
    {
        std::lock_guard lock(stateLock_);
        old = std::exchange(cancellation_, nullptr);
    }
    // Outside the lock: stop callbacks may ask for the new token.
    if (old)
        old->request_stop();
}

bool PhpTextDocument::ApplyChanges(
    int32_t version, std::span<const quorvale::languageserver::protocol::TextDocumentContentChangeEvent> changes) {
    TextChangeSideEffectHelper::Window window{};
    TextChangeSideEffectHelper::State state =
        TextChangeSideEffectHelper::GetStateAt(window, *TokensBuffer(), *this, changes);
    auto record = [&](TextChangeSideEffect effect) {
        std::shared_ptr<ITextSnap> content;
        std::shared_ptr<TextProjection> projection;
        {
            std::lock_guard lock(stateLock_);
            content = content_;
            projection = projection_;
        }
        std::lock_guard lock(dirtyLock_);
        dirty_.push_back(DirtySnapshot{std::move(content), effect, std::move(projection)});
        // Only the newest few texts are ever parsed: older ones would hold a
        // whole copy of the file per keystroke. What their effects tell the
        // parse is kept in one flag.
        while (dirty_.size() > MaxOlderDirtyParses + 1) {
            if (dirty_.front().Effect != TextChangeSideEffect::None)
                droppedEffect_ = true;
            dirty_.erase(dirty_.begin());
        }
    };
    try {
        if (!TextDocument::ApplyChanges(version, changes))
            return false;
    } catch (...) {
        // The edits before the failing one are applied: the PHP text must
        // follow them, or it would part from the editor's text for good.
        if (Update(Snapshot(), LanguageFeatures()))
            record(TextChangeSideEffect::Destructive);
        throw;
    }
    if (Update(Snapshot(), LanguageFeatures())) {
        edited_.store(true, std::memory_order_release);
        record(TextChangeSideEffectHelper::GetEffect(window, *TokensBuffer(), state));
    }
    return true;
}

bool PhpTextDocument::Update(std::shared_ptr<ITextSnap> snapshot, syntax::LanguageFeatures features) {
    const auto* plain = dynamic_cast<const TextSnap*>(snapshot.get());
    VersionStamp stamp = VersionStamp::Now(plain ? plain->Version() : 0);
    if (Stamp() >= stamp)
        return false;
    std::shared_ptr<ITextSnap> content;
    std::shared_ptr<TextProjection> projection;
    BuildProjection(Uri(), snapshot, content, projection);
    SetLanguageFeatures(features);
    UpdateText(std::move(content), std::move(projection), stamp);
    return true;
}

void PhpTextDocument::UpdateText(std::shared_ptr<ITextSnap> content, std::shared_ptr<TextProjection> projection,
                                 VersionStamp stamp) {
    std::shared_ptr<codesense::parser::TokensBuffer> tokens;
    std::shared_ptr<ITextSnap> old;
    {
        std::lock_guard lock(stateLock_);
        old = std::exchange(content_, content);
        projection_ = std::move(projection);
        stamp_ = stamp;
        tokens = tokens_;
    }
    if (tokens && old && content)
        tokens->Invalidate(TextDocument::DetermineFirstChange(old.get(), content.get()), content);
    RefreshCancellationSource();
}

bool PhpTextDocument::ParseDirty(std::u16string_view reason) {
    std::unique_lock lock(dirtyLock_);
    std::shared_ptr<ITextSnap> failedContent; // the content, when it was tried and did not parse
    if (!dirty_.empty()) {
        // After a failed parse, edits that only retyped a token say nothing
        // new about the structure: skip the oldest of them.
        // A dropped older edit that changed the structure stops the skip
        // before the texts still kept.
        if (HasParseErrors() && !droppedEffect_) {
            auto firstOther = std::find_if(dirty_.begin(), dirty_.end(), [](const DirtySnapshot& dirty) {
                return dirty.Effect != TextChangeSideEffect::None;
            });
            // Every text passed over: the lists of the last parse stand for
            // the newest text too.
            if (firstOther == dirty_.end())
                Settle(dirty_.back().Snapshot);
            dirty_.erase(dirty_.begin(), firstOther);
        }
        droppedEffect_ = false;
        // The newest text, then a few older ones: a text older than that is
        // unlikely to be worth a parse of the whole file, and the current
        // tree stays when none of them parses.
        std::vector<DirtySnapshot> dirty = std::exchange(dirty_, {});
        const std::shared_ptr<ITextSnap> content = ContentSnap();
        std::size_t tried = 0;
        for (auto newest = dirty.rbegin(); newest != dirty.rend() && tried <= MaxOlderDirtyParses; ++newest, ++tried) {
            if (TryParseSnapshot(newest->Snapshot, newest->Projection, reason))
                return true;
            if (newest->Snapshot == content)
                failedContent = content;
        }
    }
    if (!CurrentUnit()) {
        std::shared_ptr<ITextSnap> content = ContentSnap();
        // The content failed just now when it was the newest dirty text: a
        // second parse of it would fail the same way.
        bool parsed = content != failedContent && TryParseSnapshot(content, reason);
        if (!parsed && IsLive()) {
            // Features need a tree even when the text never parsed.
            auto unit = std::make_shared<PhpSourceUnit>(*this, content);
            unit->ParseEmptyAst();
            std::lock_guard state(stateLock_);
            currentUnit_ = std::move(unit);
        }
    }
    return false;
}

bool PhpTextDocument::TryParseSnapshot(const std::shared_ptr<ITextSnap>& snapshot, std::u16string_view reason) {
    return TryParseSnapshot(snapshot, Projection(), reason);
}

bool PhpTextDocument::TryParseSnapshot(const std::shared_ptr<ITextSnap>& snapshot,
                                       const std::shared_ptr<TextProjection>& projection, std::u16string_view reason) {
    (void)reason;
    if (!snapshot)
        return false;
    parsedTexts_.fetch_add(1, std::memory_order_relaxed);
    if (snapshot->TextLength() >= LargeTextLength)
        largeParse_.store(true, std::memory_order_release);
    auto unit = std::make_shared<PhpSourceUnit>(*this, snapshot, projection);
    bool live = IsLive();
    auto errors = std::make_shared<ErrorList>();
    bool hasTree = unit->ParseUnit(live, *errors);
    // Kept for its errors only: without the nodes and the code of the parse.
    if (!hasTree)
        unit = unit->WithoutTree();
    SetHasParseErrors(!hasTree || HasSyntaxError(*errors));
    // A text read from disk that the project refused (a later text or a
    // removal came first) publishes nothing.
    bool accepted = live || !project_;
    // The units this parse replaces, and the file's former node: the project
    // frees them after the publish (the former tree of a large file takes
    // longer to free than the new one to publish).
    std::vector<std::shared_ptr<const void>> replaced;
    if (live && project_) {
        std::lock_guard lock(stateLock_);
        replaced.push_back(currentUnit_);
        replaced.push_back(lastContentUnit_);
    }
    if (live && project_ && hasTree)
        replaced.push_back(project_->GetNode(Uri().ToString()));
    if (hasTree) {
        {
            std::lock_guard lock(stateLock_);
            currentUnit_ = unit;
        }
        // Counts of the former text no longer hold.
        DisposeReferencesCounter();
        // The project stores the file's node (and frees the texts of a
        // file read from disk once the node is made).
        if (project_ && !IsDisposed())
            accepted = project_->DocumentParsed(*this, unit) != nullptr || live;
        else if (!live || IsDisposed())
            unit->FreeSourceSnapshots();
        // Diagnostics found in an older tree let go of it.
        if (live && project_)
            project_->Errors().LetGoOfOlderTrees(unit->FilePath(), unit.get());
    } else if (!live && project_) {
        accepted = project_->AcceptsDiskText(*this);
    }
    bool isContent = snapshot == ContentSnap();
    if (isContent) {
        std::lock_guard lock(stateLock_);
        lastContentUnit_ = unit;
        lastContentErrors_ = errors;
    }

    if (isContent && !IsDisposed() && project_ && accepted)
        project_->Errors().UpdateParserErrors(errors, unit, live, hasTree);
    // After the errors are stored, so that a file held for this text is
    // published with them.
    if (isContent)
        Settle(snapshot);
    if (!replaced.empty())
        project_->RetireLater(std::move(replaced), snapshot->TextLength());
    return hasTree;
}

void PhpTextDocument::Dispose() {
    if (!disposed_.exchange(true, std::memory_order_acq_rel)) {
        if (auto unit = CurrentUnit())
            unit->FreeSourceSnapshots();
    }
    DisposeReferencesCounter();
    RefreshCancellationSource();
}

std::shared_ptr<TypeMembersReferences> PhpTextDocument::ReferencesCounter() const {
    std::lock_guard lock(referencesLock_);
    return references_;
}

std::shared_ptr<TypeMembersCounter> PhpTextDocument::GetTypeMembers(const syntax::ast::TypeDecl* type,
                                                                    ::quorvale::languageserver::protocol::NodeKind kind,
                                                                    IWorkerFactory& factory) {
    if (!type)
        throw ArgumentNullException("type");
    std::shared_ptr<TypeMembersReferences> table = ReferencesCounter();
    if (!table || table->IsDisposed()) {
        ParseDirty(u"GetTypeMembers");
        std::shared_ptr<PhpSourceUnit> unit = CurrentUnit();
        if (!project_ || !unit || !unit->Ast())
            return nullptr;
        auto root = nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
        auto made = std::make_shared<TypeMembersReferences>(project_, std::move(root));
        {
            std::lock_guard lock(referencesLock_);
            if (!references_ || references_->IsDisposed())
                references_ = made;
            table = references_;
        }
        if (table != made)
            made->Dispose();
    }
    try {
        return table->GetTypeMembers(type, kind, factory);
    } catch (const quorvale::languageserver::jsonrpc::OperationCanceledException&) {
        return nullptr;
    } catch (const ObjectDisposedException&) {
        // Dropped by a parse meanwhile: the caller asks again for the new text.
        return nullptr;
    }
}

std::shared_ptr<TypeMembersCounter> PhpTextDocument::GetTypeMembers(const syntax::QualifiedName& type,
                                                                    ::quorvale::languageserver::protocol::NodeKind kind,
                                                                    IWorkerFactory& factory) {
    if (std::shared_ptr<TypeMembersReferences> table = ReferencesCounter()) {
        try {
            if (auto counter = table->TryGetTypeMembers(type, kind))
                return counter;
        } catch (const std::exception&) {
        }
    }
    ParseDirty(u"GetTypeMembers");
    std::shared_ptr<PhpSourceUnit> unit = CurrentUnit();
    if (!unit || !unit->Ast())
        return nullptr;
    for (const syntax::ast::TypeDecl* declared : nodes::AstHelpers::GetDeclaredTypes(unit->Ast()))
        if (declared->QualifiedName() == type)
            return GetTypeMembers(declared, kind, factory);
    return nullptr;
}

void PhpTextDocument::DisposeReferencesCounter() {
    std::shared_ptr<TypeMembersReferences> table;
    {
        std::lock_guard lock(referencesLock_);
        table.swap(references_);
    }
    if (table)
        table->Dispose();
}

std::shared_ptr<const syntax::ILineBreaks> PhpTextDocument::SourceSnapshot() const {
    std::lock_guard lock(stateLock_);
    if (projection_)
        return projection_->Source();
    return content_;
}

std::shared_ptr<const syntax::ILineBreaks> PhpTextDocument::ContentSnapshot() const {
    std::lock_guard lock(stateLock_);
    if (projection_)
        return projection_->Content();
    return content_;
}

std::shared_ptr<const ProjectionMappingList> PhpTextDocument::ProjectionMapping() const {
    std::lock_guard lock(stateLock_);
    return projection_ ? projection_->ProjectionMapping() : nullptr;
}

} // namespace quorvale::php::languageserver
