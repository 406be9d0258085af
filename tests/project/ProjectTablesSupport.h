// Test helper: a concrete project container over parsed PHP texts, whose
// references the test sets (another container stands for a package).
#pragma once

#include "nodes/GlobalCodeNode.h"
#include "nodes/LazyFileNode.h"
#include "project/container/ProjectContainer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project::testing {

/// `code` parsed with the semantic factory as the file `path`; the node
/// keeps its unit alive.
std::shared_ptr<const GlobalCodeNode> ParseFile(std::u16string code, std::u16string path);

/// A file kept without its tree, parsed again from its text when nobody
/// holds the tree (in the process's tree cache); the first tree is the one
/// it was indexed with.
class TextFile final : public LazyFileNode {
public:
    /// `onRebuild`, when given, runs before each new parse.
    TextFile(std::u16string path, std::u16string code, std::function<void()> onRebuild);

    /// The file and its first tree, which the caller holds until the file
    /// was stored.
    static std::pair<std::shared_ptr<const TextFile>, std::shared_ptr<const GlobalCodeNode>>
    Make(std::u16string path, std::u16string code, std::function<void()> onRebuild = {});
    const std::u16string& Code() const noexcept { return code_; }

protected:
    std::shared_ptr<const GlobalCodeNode> Rebuild() const override;

private:
    std::u16string path_;
    std::u16string code_;
    std::function<void()> onRebuild_;
};

/// A reference provider whose list the test replaces.
class SettableReferences final : public IProjectReferences {
public:
    ReferenceList References() const override;
    utils::EventSource<const ReferencesChangedEventArgs&>& ReferencesChanged() const override { return changed_; }
    /// Replaces the list and tells the project.
    void Set(ReferenceList references);

private:
    mutable std::mutex lock_;
    ReferenceList references_;
    mutable utils::EventSource<const ReferencesChangedEventArgs&> changed_;
};

class TestContainer final : public containers::ProjectContainer {
public:
    static std::shared_ptr<TestContainer> Create(std::u16string name = u"test");
    explicit TestContainer(std::u16string name) : name_(std::move(name)) {}
    ~TestContainer() override;

    text::SharedString ProjectName() const override { return text::SharedString::Make(name_); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    std::vector<std::shared_ptr<IProjectReferences>> ResolveReferences() const override { return {references_}; }

    /// Parses and stores the file.
    std::shared_ptr<const GlobalCodeNode> Add(std::u16string path, std::u16string code);
    void SetReferences(ReferenceList references) { references_->Set(std::move(references)); }

private:
    std::u16string name_;
    std::shared_ptr<SettableReferences> references_ = std::make_shared<SettableReferences>();
};

/// The library of the 58 default manual books (the core book first) as a
/// project reference, the way the server offers it.
std::shared_ptr<const IReference> DefaultBooksReference();

/// The class, function or constant of that name in the container's view.
inline syntax::QualifiedName Name(std::u16string_view text) {
    return syntax::QualifiedName::Parse(text, true);
}

} // namespace quorvale::php::nodes::project::testing
