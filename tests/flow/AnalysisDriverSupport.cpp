/*
 * Stands in for an analysis driver by storing what it is handed under one mutex, so that tests can
 * copy the record or block until it meets a condition. A project comes from Create, which installs
 * the semantic hooks and the flow analysis before it constructs anything; Add then parses a file
 * and passes its node to the container. The three driver callbacks write into the same record and
 * wake AwaitRecord after each write.
 */
#include "AnalysisDriverSupport.h"

#include "DeclarationOracleSupport.h"
#include "FlowTestSupport.h"

#include "flow/FlowAnalysis.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "text/Utf.h"
#include "types/errors/ErrorInfo.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis::testing {

namespace {

// Looks the default books up on each call and gives an empty list when they are not a LibraryNode,
// so a project can still be built without them.
class BooksReference final : public nodes::project::IProjectReferences {
public:
    nodes::project::ReferenceList References() const override {
        auto books = std::dynamic_pointer_cast<const library::LibraryNode>(DefaultBooks());
        return books ? nodes::project::ReferenceList{books->AsReference()} : nodes::project::ReferenceList{};
    }
    utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>& ReferencesChanged() const override {
        return changed_;
    }

private:
    // Mutable because the const accessor has to hand out a non-const event source.
    mutable utils::EventSource<const nodes::project::ReferencesChangedEventArgs&> changed_;
};

} // namespace

DriverProject::DriverProject(Token, std::u16string dir)
    : dir_(text::SharedString::Make(dir)), references_(std::make_shared<BooksReference>()) {}

DriverProject::~DriverProject() {
    if (!IsDisposed())
        Dispose();
}

std::shared_ptr<DriverProject> DriverProject::Create(std::u16string dir) {
    // The factory must be in place before the container makes its analysis.
    library::InstallSemanticModelHooks();
    FlowAnalysis::Install();
    // make_shared needs a public constructor; the private Token type marks this factory as the
    // intended way in.
    return std::make_shared<DriverProject>(Token{}, std::move(dir));
}

std::vector<std::shared_ptr<nodes::project::IProjectReferences>> DriverProject::ResolveReferences() const {
    return {references_};
}

std::shared_ptr<const nodes::GlobalCodeNode> DriverProject::Add(std::u16string path, std::u16string code,
                                                                nodes::project::ContainerUpdateFlags flags) {
    // The path is moved, but the code is not: UpdateNode reads it again below.
    std::shared_ptr<nodes::AstSourceUnit> unit = ParseInProject(*this, std::move(path), code);
    auto node =
        unit->Ast() ? nodes::GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit)) : nullptr;
    if (node)
        UpdateNode(node, std::u16string_view(code), flags);
    return node;
}

int32_t DriverProject::WarningFlags(const syntax::SourceUnit*) const {
    return flags.load();
}

void DriverProject::UpdateAnalysisErrors(const std::shared_ptr<const IFileInfo>& node,
                                         std::span<const errors::CommonError> errors) {
    std::lock_guard lock(lock_);
    // The span does not own its errors, hence the copy. A second publication for a path replaces
    // the first list while the count still rises: two for one file leave one entry and a count of
    // 2.
    record_.Published[node->FilePath().ToU16String()] = std::vector<errors::CommonError>(errors.begin(), errors.end());
    ++record_.PublishCount;
    changed_.notify_all();
}

void DriverProject::EnqueueNode(const std::shared_ptr<const IFileInfo>& node) {
    std::lock_guard lock(lock_);
    record_.Queued.push_back(node->FilePath().ToU16String());
    changed_.notify_all();
}

void DriverProject::EnqueueNodes(const std::vector<std::shared_ptr<const IFileInfo>>& nodes, int32_t) {
    std::vector<std::u16string> batch;
    for (const auto& node : nodes)
        batch.push_back(node->FilePath().ToU16String());
    // Sorted so that a test can compare a batch whatever order the files came in. The batch is
    // local, so this needs no lock. The priority is not recorded.
    std::sort(batch.begin(), batch.end());
    std::lock_guard lock(lock_);
    record_.Batches.push_back(std::move(batch));
    changed_.notify_all();
}

DriverProject::Record DriverProject::Recorded() const {
    std::lock_guard lock(lock_);
    return record_;
}

void DriverProject::ClearRecord() {
    std::lock_guard lock(lock_);
    record_ = Record{};
}

bool DriverProject::AwaitRecord(const std::function<bool(const Record&)>& done, std::chrono::seconds failsafe) const {
    std::unique_lock lock(lock_);
    // The predicate is tested before the first wait, so a record that already qualifies returns at
    // once. It runs with the lock held and must not call Recorded or ClearRecord, which would lock
    // the same non-recursive mutex again.
    return changed_.wait_for(lock, failsafe, [&] { return done(record_); });
}

std::vector<std::string> Codes(const std::vector<errors::CommonError>& errors) {
    std::vector<std::string> codes;
    for (const auto& error : errors)
        codes.push_back(text::Utf16ToUtf8(error.Info()->ErrorCode()));
    return codes;
}

} // namespace quorvale::php::controlflow::analysis::testing
