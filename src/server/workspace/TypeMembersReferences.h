// Background counters of the references to the members of one type, for the
// code lenses of an open document and its unused private members.
//
// A document owns one `TypeMembersReferences` table, made lazily; each
// (member kind, type) pair gets one `TypeMembersCounter`, a worker that walks
// the project's files in bounded steps. Dropping the table cancels every
// counter in it at once through the table's stop source.
#pragma once

#include "syntax/NodeKind.h"
#include "refactoring/NodeReference.h"
#include "server/IDisposable.h"
#include "server/IWorker.h"
#include "syntax/QualifiedName.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}
namespace quorvale::php::nodes::project {
class IFileInfo;
class IProject;
} // namespace quorvale::php::nodes::project
namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::php::refactoring::visitors {
class FindMemberVisitor;
}
namespace quorvale::php::syntax::ast {
class TypeDecl;
}

namespace quorvale::php::languageserver {

class IWorkerFactory;

/// A member kind and the qualified name of its type. Keys of different kinds
/// never meet: the kind is part of both the hash and the equality.
struct PendingReferencesKey {
    ::quorvale::languageserver::protocol::NodeKind Kind{};
    syntax::QualifiedName Type;

    std::size_t Hash() const noexcept;
    bool operator==(const PendingReferencesKey& other) const noexcept;
};

struct PendingReferencesKeyHash {
    std::size_t operator()(const PendingReferencesKey& key) const noexcept { return key.Hash(); }
};

/// What a code lens or the unused-member test asks of a counter.
class ITypeMembersReferences {
public:
    /// Definite references and possible ones (an unknown receiver, a callable
    /// array) of one member, counted apart.
    struct Counts {
        int32_t Definite = 0;
        int32_t Possible = 0;
        friend bool operator==(const Counts&, const Counts&) = default;
    };
    virtual ~ITypeMembersReferences() = default;
    /// The definite references of the member `name` (the number a lens shows).
    virtual int32_t GetReferencesCountAsync(std::u16string_view name, std::stop_token token) = 0;
    /// Both counts of `name`, after the same wait.
    virtual Counts GetCountsAsync(std::u16string_view name, std::stop_token token) = 0;
};

/// Counts the references of every member of one kind that a type declares.
/// The counts live behind one mutex; the visitor runs on the counter's worker
/// only, callers of the count functions wait for the search to end.
class TypeMembersCounter : public refactoring::IReferenceCollection,
                           public IWorker,
                           public ITypeMembersReferences,
                           public IDisposable {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using FileList = std::vector<std::shared_ptr<const nodes::project::IFileInfo>>;

    /// A step ends after this long (the clock is read every `ClockInterval` files)...
    static constexpr std::chrono::milliseconds StepBudget{100};
    static constexpr int32_t ClockInterval = 64;
    /// ... or after this many files, so that other workers get the thread.
    static constexpr int32_t MaxFilesPerStep = 99'999;

    /// Searches `files` (the document's own file searched as `documentNode`)
    /// for the members `type` declares. Null tables fail naming "tables", a
    /// null type naming "type". A type without members of the kind completes
    /// with 0 at once. The token cancels the result.
    TypeMembersCounter(::quorvale::languageserver::protocol::NodeKind kind,
                       std::shared_ptr<const nodes::tables::ITables> tables, FileList files,
                       std::shared_ptr<const nodes::GlobalCodeNode> documentNode, const syntax::ast::TypeDecl* type,
                       std::stop_token token, Clock clock = {});
    ~TypeMembersCounter() override;

    ::quorvale::languageserver::protocol::NodeKind Kind() const noexcept { return kind_; }
    const syntax::QualifiedName& TypeName() const noexcept { return typeName_; }
    /// Method names compare ignoring case; property and constant names exactly.
    bool IgnoresCase() const noexcept { return ignoreCase_; }

    /// Searches files until the budget of a step is spent (true) or the
    /// search is over (false: done, cancelled or disposed).
    bool NextAsync() override;
    bool WaitForWorkAsync(std::stop_token) override { return true; }

    /// Counts a definite non-declaration reference, and a possible one apart.
    void Add(const refactoring::NodeReference& reference, const std::optional<std::u16string>& name) override;
    void AddRange(const refactoring::IReferenceCollection& other) override;

    /// A name not looked for answers 0 at once; any other waits for the end
    /// of the search. A cancelled search or token fails with an
    /// operation-cancelled error.
    int32_t GetReferencesCountAsync(std::u16string_view name, std::stop_token token) override;
    Counts GetCountsAsync(std::u16string_view name, std::stop_token token) override;

    /// The definite references counted so far.
    int32_t Total() const noexcept { return total_.load(std::memory_order_acquire); }
    bool IsCompleted() const;
    bool IsCancelled() const;
    /// Files searched so far and steps run, for the tests of the step bounds.
    int64_t FilesSearched() const noexcept { return searched_.load(std::memory_order_relaxed); }
    int32_t Steps() const noexcept { return steps_.load(std::memory_order_relaxed); }

    /// Cancels a result still pending and drops the file list.
    void Dispose() override;

private:
    enum class State { Running, Completed, Cancelled };

    std::u16string KeyOf(std::u16string_view name) const;
    bool IsLookedFor(std::u16string_view name) const;
    void Finish(State state);
    Counts Wait(std::u16string_view name, std::stop_token token);

    ::quorvale::languageserver::protocol::NodeKind kind_;
    bool ignoreCase_;
    syntax::QualifiedName typeName_;
    Clock clock_;
    std::stop_token token_;
    std::shared_ptr<const nodes::GlobalCodeNode> documentNode_;
    std::unique_ptr<refactoring::visitors::FindMemberVisitor> visitor_;
    std::shared_ptr<void> provider_; // keeps the visitor's type provider and graph
    std::vector<std::u16string> lookedFor_;
    FileList files_;
    std::size_t next_ = 0;
    std::atomic<int32_t> total_{0};
    std::atomic<int64_t> searched_{0};
    std::atomic<int32_t> steps_{0};

    // Held by a running step; the file list is dropped only outside one.
    std::mutex stepLock_;
    std::atomic<bool> disposed_{false};
    mutable std::mutex lock_;
    std::condition_variable_any changed_;
    State state_ = State::Running;
    std::unordered_map<std::u16string, Counts> counts_;
    std::optional<std::stop_callback<std::function<void()>>> onStop_;
};

/// Method names, compared ignoring case.
class TypeMethodsReferences final : public TypeMembersCounter {
public:
    using TypeMembersCounter::TypeMembersCounter;
};
/// Property names, compared exactly.
class TypeFieldsReferences final : public TypeMembersCounter {
public:
    using TypeMembersCounter::TypeMembersCounter;
};
/// Class-constant names, compared exactly.
class TypeConstsReferences final : public TypeMembersCounter {
public:
    using TypeMembersCounter::TypeMembersCounter;
};

/// The counters of one open document's text, by key.
class TypeMembersReferences final : public IDisposable {
public:
    using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

    /// Over the project's tables and files and the document's file node.
    TypeMembersReferences(const nodes::project::IProject* project,
                          std::shared_ptr<const nodes::GlobalCodeNode> documentNode,
                          TypeMembersCounter::Clock clock = {});
    ~TypeMembersReferences();

    /// `Method` (520), `Field` (514) or `ClassConstant` (544) when the kind
    /// holds all its bits, tested in that order; none otherwise.
    static std::optional<NodeKind> IsValidNodeKind(NodeKind kind) noexcept;

    /// The counter of the type's members of the kind, made and started
    /// through the factory on first request. A disposed table fails with an
    /// object-disposed error, an invalid kind with an argument error naming
    /// "kind". When two threads make one at once the stored one is returned
    /// and the other is never started.
    std::shared_ptr<TypeMembersCounter> GetTypeMembers(const syntax::ast::TypeDecl* type, NodeKind kind,
                                                       IWorkerFactory& factory);
    /// The existing counter of the key; null for an invalid kind or none.
    std::shared_ptr<TypeMembersCounter> TryGetTypeMembers(const syntax::QualifiedName& type, NodeKind kind);

    const std::shared_ptr<const nodes::GlobalCodeNode>& DocumentNode() const noexcept { return documentNode_; }
    std::stop_token Token() const noexcept { return source_.get_token(); }
    bool IsDisposed() const noexcept { return disposed_.load(std::memory_order_acquire); }
    /// Cancels every counter of the table.
    void Dispose() override;

    /// Runs between making a counter and storing it (tests of the race).
    std::function<void()> BeforeStore;

private:
    void ThrowIfUnusable() const;

    const nodes::project::IProject* project_;
    std::shared_ptr<const nodes::GlobalCodeNode> documentNode_;
    TypeMembersCounter::Clock clock_;
    std::stop_source source_;
    std::atomic<bool> disposed_{false};
    mutable std::mutex lock_;
    std::unordered_map<PendingReferencesKey, std::shared_ptr<TypeMembersCounter>, PendingReferencesKeyHash> map_;
};

} // namespace quorvale::php::languageserver
