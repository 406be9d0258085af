/*
 * Counts, on background workers, the references to the members of one kind that a type declares,
 * across the project's files. The table keeps one counter per type and kind, builds it on the
 * first request and starts its worker. The counter walks the file list in bounded steps; its
 * visitor reports hits back to it, and they are tallied by name under a lock. Readers of a
 * looked-for name block until the state leaves Running, then get their counts, or an exception if
 * the search was cancelled. Disposing the table stops the token its counters share, which cancels
 * those still running.
 */
#include "server/workspace/TypeMembersReferences.h"

#include "nodes/GlobalCodeNode.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "server/IWorkerFactory.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::languageserver {

using ::quorvale::languageserver::jsonrpc::OperationCanceledException;
using ::quorvale::languageserver::protocol::NodeKind;
namespace visitors = refactoring::visitors;

namespace {

// Asks for the whole of `bits`, not for an overlap: kind 6 contains 2 but not 3, since 6 & 3 is 2.
bool HasAllBits(NodeKind kind, NodeKind bits) noexcept {
    return (static_cast<int32_t>(kind) & static_cast<int32_t>(bits)) == static_cast<int32_t>(bits);
}

// The visitor runs over a graph of its own: graphs serve one thread at a time.
struct SearchTools {
    std::shared_ptr<controlflow::ClassRefGraph> Graph;
    // Declared after the graph it is built on, so it is destroyed first.
    std::unique_ptr<refactoring::RefactoringTypeProvider> Provider;
};

} // namespace

// The step through uint32_t keeps a negative value from being sign-extended to 64 bits: -1 becomes
// 4294967295.
std::size_t PendingReferencesKey::Hash() const noexcept {
    return static_cast<std::size_t>(static_cast<uint32_t>(static_cast<int32_t>(Kind) ^ Type.Name().GetHashCode()));
}

// For types with the same name hash the XOR results differ exactly when the kinds differ, so
// comparing the hashes covers `Kind`.
bool PendingReferencesKey::operator==(const PendingReferencesKey& other) const noexcept {
    return Hash() == other.Hash() && Type == other.Type;
}

// --- Counter -------------------------------------------------------------------

TypeMembersCounter::TypeMembersCounter(NodeKind kind, std::shared_ptr<const nodes::tables::ITables> tables,
                                       FileList files, std::shared_ptr<const nodes::GlobalCodeNode> documentNode,
                                       const syntax::ast::TypeDecl* type, std::stop_token token, Clock clock)
    : kind_(kind), ignoreCase_(kind == NodeKind::Method), clock_(std::move(clock)), token_(token),
      documentNode_(std::move(documentNode)), files_(std::move(files)) {
    if (!tables)
        throw ArgumentNullException("tables");
    if (!type)
        throw ArgumentNullException("type");
    if (!clock_)
        clock_ = [] { return std::chrono::steady_clock::now(); };
    typeName_ = type->QualifiedName();
    auto tools = std::make_shared<SearchTools>();
    tools->Graph = std::make_shared<controlflow::ClassRefGraph>(tables);
    tools->Provider = std::make_unique<refactoring::RefactoringTypeProvider>(tools->Graph);
    // The visitors take this plain pointer; handing `tools` to `provider_` below moves only the
    // shared pointer, so the address stays valid.
    const refactoring::RefactoringTypeProvider* provider = tools->Provider.get();
    switch (kind) {
    case NodeKind::Method:
        visitor_ = std::make_unique<visitors::FindMethodVisitor>(
            provider, this, visitors::MemberSearchContext::DeclaredMethodsOfType(type, provider));
        break;
    case NodeKind::Field:
        visitor_ = std::make_unique<visitors::FindFieldVisitor>(
            provider, this, visitors::MemberSearchContext::DeclaredFieldsOfType(type, provider));
        break;
    case NodeKind::ClassConstant:
        visitor_ = std::make_unique<visitors::FindClassConstVisitor>(
            provider, this, visitors::MemberSearchContext::DeclaredClassConstsOfType(type, provider));
        break;
    default:
        throw InvalidOperationException("Invalid argument " + std::to_string(static_cast<int32_t>(kind)) + ".");
    }
    provider_ = std::move(tools);
    // Stored in the folded form, so that lookups and tallies use the same keys.
    for (const auto& [name, scope] : visitor_->Context().Entries())
        lookedFor_.push_back(KeyOf(name));
    counts_.reserve(lookedFor_.size());
    // A type without members of this kind needs no walk: the first step returns false without
    // visiting a file, and readers get zeros. Set before the stop callback is registered, so that
    // even a token already stopped leaves the result completed.
    if (lookedFor_.empty())
        state_ = State::Completed;
    // A cancelled token ends the result even when no step runs any more.
    onStop_.emplace(token_, std::function<void()>([this] { Finish(State::Cancelled); }));
}

TypeMembersCounter::~TypeMembersCounter() {
    // Removing the callback waits for a call of it under way on another thread, so `Finish` cannot
    // touch the lock or the condition once they are destroyed.
    onStop_.reset();
}

// Folds ASCII letters only, and only for methods: `GetName` and `getname` share the key `getname`,
// while fields and constants keep their spelling.
std::u16string TypeMembersCounter::KeyOf(std::u16string_view name) const {
    std::u16string key(name);
    if (ignoreCase_)
        for (char16_t& c : key)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
    return key;
}

bool TypeMembersCounter::IsLookedFor(std::u16string_view name) const {
    const std::u16string key = KeyOf(name);
    for (const std::u16string& member : lookedFor_)
        if (member == key)
            return true;
    return false;
}

// The first final state wins: a cancellation after completion changes nothing, nor does a
// completion after cancellation. Readers are woken after the lock is released, so they need not
// wait for it again.
void TypeMembersCounter::Finish(State state) {
    {
        std::lock_guard lock(lock_);
        if (state_ != State::Running)
            return;
        state_ = state;
    }
    changed_.notify_all();
}

bool TypeMembersCounter::IsCompleted() const {
    std::lock_guard lock(lock_);
    return state_ == State::Completed;
}

bool TypeMembersCounter::IsCancelled() const {
    std::lock_guard lock(lock_);
    return state_ == State::Cancelled;
}

bool TypeMembersCounter::NextAsync() {
    // Held for the whole step; `Dispose` learns from a failed try_lock that the file list is in
    // use.
    std::lock_guard step(stepLock_);
    {
        std::lock_guard lock(lock_);
        if (state_ != State::Running)
            return false;
    }
    steps_.fetch_add(1, std::memory_order_relaxed);
    const auto start = clock_();
    for (int32_t i = 1;;) {
        if (token_.stop_requested() || disposed_.load(std::memory_order_acquire)) {
            Finish(State::Cancelled);
            return false;
        }
        // The clock is read only at each `ClockInterval`-th turn: with an interval of 8, first
        // before the eighth file. True asks for another step, which goes on at `next_`.
        if (i % ClockInterval == 0 && clock_() - start > StepBudget)
            return true;
        if (next_ >= files_.size()) {
            Finish(State::Completed);
            // The counts are all a finished search answers; the file list,
            // the visitor and its type provider would otherwise keep every
            // file's node of the version the search began at, other open
            // documents' older trees among them.
            visitor_.reset();
            // Released after the visitor, which was given a plain pointer into it.
            provider_.reset();
            files_ = FileList{};
            documentNode_.reset();
            return false;
        }
        // The open document only replaces its own entry in the list; it is not searched if the
        // list lacks its path.
        std::shared_ptr<const nodes::project::IFileInfo> file = files_[next_++];
        // The stored node of the open file may lag behind the editor's text.
        if (file && documentNode_ && file->FilePath().View() == documentNode_->FilePath().View())
            file = documentNode_;
        if (file)
            visitor_->VisitFileInfo(file);
        // A null entry counts as searched too.
        searched_.fetch_add(1, std::memory_order_relaxed);
        // `i` starts at 1, so with a limit of 3 it reaches 4 after the third file and the step
        // ends.
        if (++i == MaxFilesPerStep + 1)
            return true;
    }
}

// Declarations and nameless references are left out. Possible hits are tallied by name but stay
// out of the total: two definite hits and one possible hit add 2 to it.
void TypeMembersCounter::Add(const refactoring::NodeReference& reference, const std::optional<std::u16string>& name) {
    if (reference.IsDeclaration() || !name)
        return;
    const bool definite = reference.IsDefinite();
    if (definite)
        total_.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard lock(lock_);
    Counts& counts = counts_[KeyOf(*name)];
    (definite ? counts.Definite : counts.Possible)++;
}

void TypeMembersCounter::AddRange(const refactoring::IReferenceCollection& other) {
    const auto* counter = dynamic_cast<const TypeMembersCounter*>(&other);
    if (!counter || counter == this)
        return;
    total_.fetch_add(counter->Total(), std::memory_order_acq_rel);
    // Keys folded by different rules do not match by name, so only the total is taken over.
    if (counter->ignoreCase_ != ignoreCase_)
        return;
    // Copied under the other counter's lock before this one's is taken. Holding both at once could
    // deadlock two counters that merge each other.
    std::unordered_map<std::u16string, Counts> theirs;
    {
        std::lock_guard lock(counter->lock_);
        theirs = counter->counts_;
    }
    std::lock_guard lock(lock_);
    for (const auto& [name, n] : theirs) {
        Counts& counts = counts_[name];
        counts.Definite += n.Definite;
        counts.Possible += n.Possible;
    }
}

ITypeMembersReferences::Counts TypeMembersCounter::Wait(std::u16string_view name, std::stop_token token) {
    std::unique_lock lock(lock_);
    // While the search runs, a name it does not look for gets zeros at once instead of waiting for
    // the end.
    if (state_ == State::Running && !IsLookedFor(name))
        return {};
    // False means the caller's token was stopped with the search still running. Only this reader
    // gives up; the search goes on. If the search has already ended, a stopped token does not
    // matter here.
    if (!changed_.wait(lock, token, [this] { return state_ != State::Running; }))
        throw OperationCanceledException();
    if (state_ == State::Cancelled)
        throw OperationCanceledException();
    // A name without an entry had no hits, which is a valid answer of zero.
    const auto found = counts_.find(KeyOf(name));
    return found == counts_.end() ? Counts{} : found->second;
}

int32_t TypeMembersCounter::GetReferencesCountAsync(std::u16string_view name, std::stop_token token) {
    return Wait(name, std::move(token)).Definite;
}

ITypeMembersReferences::Counts TypeMembersCounter::GetCountsAsync(std::u16string_view name, std::stop_token token) {
    return Wait(name, std::move(token));
}

// The flag stops a running step before its next file. A search that had completed keeps its state,
// so its counts can still be read after disposal.
void TypeMembersCounter::Dispose() {
    disposed_.store(true, std::memory_order_release);
    Finish(State::Cancelled);
    // A step running on another thread ends at its next file and keeps the
    // list it walks; the worker's own disposal after its last step drops it.
    std::unique_lock step(stepLock_, std::try_to_lock);
    if (step)
        files_ = FileList{};
}

// --- Table ---------------------------------------------------------------------

TypeMembersReferences::TypeMembersReferences(const nodes::project::IProject* project,
                                             std::shared_ptr<const nodes::GlobalCodeNode> documentNode,
                                             TypeMembersCounter::Clock clock)
    : project_(project), documentNode_(std::move(documentNode)), clock_(std::move(clock)) {
    if (!project)
        throw ArgumentNullException("project");
}

TypeMembersReferences::~TypeMembersReferences() {
    Dispose();
}

// For a kind that combines several of these, the first in this order is taken: Method, then Field,
// then ClassConstant.
std::optional<NodeKind> TypeMembersReferences::IsValidNodeKind(NodeKind kind) noexcept {
    for (NodeKind valid : {NodeKind::Method, NodeKind::Field, NodeKind::ClassConstant})
        if (HasAllBits(kind, valid))
            return valid;
    return std::nullopt;
}

// Disposal is asked first because it also stops the source; otherwise a disposed table would
// report a cancellation.
void TypeMembersReferences::ThrowIfUnusable() const {
    if (IsDisposed())
        throw ObjectDisposedException("TypeMembersReferences");
    if (source_.stop_requested())
        throw OperationCanceledException();
}

std::shared_ptr<TypeMembersCounter> TypeMembersReferences::GetTypeMembers(const syntax::ast::TypeDecl* type,
                                                                          NodeKind kind, IWorkerFactory& factory) {
    ThrowIfUnusable();
    if (!type)
        throw ArgumentNullException("type");
    const std::optional<NodeKind> valid = IsValidNodeKind(kind);
    if (!valid)
        throw ArgumentException("kind", "Invalid member kind.");
    PendingReferencesKey key{*valid, type->QualifiedName()};
    {
        // The lock covers only the lookup, not the building of the counter, so two threads may
        // both miss and build one for the same key.
        std::lock_guard lock(lock_);
        if (auto found = map_.find(key); found != map_.end())
            return found->second;
    }
    const std::stop_token token = source_.get_token();
    auto tables = project_->Tables();
    auto files = project_->Files();
    std::shared_ptr<TypeMembersCounter> counter;
    switch (*valid) {
    case NodeKind::Field:
        counter = std::make_shared<TypeFieldsReferences>(*valid, tables, std::move(files), documentNode_, type, token,
                                                         clock_);
        break;
    case NodeKind::Method:
        counter = std::make_shared<TypeMethodsReferences>(*valid, tables, std::move(files), documentNode_, type,
                                                          token, clock_);
        break;
    default:
        counter = std::make_shared<TypeConstsReferences>(*valid, tables, std::move(files), documentNode_, type, token,
                                                         clock_);
        break;
    }
    if (BeforeStore)
        BeforeStore();
    {
        std::lock_guard lock(lock_);
        // The first to store wins. A later thread returns the stored counter, and its own is
        // dropped without ever being started, so each key gets one worker.
        auto [at, added] = map_.emplace(std::move(key), counter);
        if (!added)
            return at->second;
    }
    factory.StartBackgroundWorker(counter, token);
    return counter;
}

// Only looks up: it never builds a counter or starts a search, and answers null for an unsupported
// kind.
std::shared_ptr<TypeMembersCounter> TypeMembersReferences::TryGetTypeMembers(const syntax::QualifiedName& type,
                                                                             NodeKind kind) {
    ThrowIfUnusable();
    const std::optional<NodeKind> valid = IsValidNodeKind(kind);
    if (!valid)
        return nullptr;
    std::lock_guard lock(lock_);
    const auto found = map_.find(PendingReferencesKey{*valid, type});
    return found == map_.end() ? nullptr : found->second;
}

void TypeMembersReferences::Dispose() {
    if (disposed_.exchange(true, std::memory_order_acq_rel))
        return;
    // Runs the stop callbacks of the counters on this thread, so readers blocked in `Wait` on an
    // unfinished search wake with OperationCanceledException. The map keeps its entries.
    source_.request_stop();
}

} // namespace quorvale::php::languageserver
