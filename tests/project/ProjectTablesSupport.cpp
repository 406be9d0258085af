/*
 * Parses PHP text into trees and keeps containers and references of known content for tests to
 * query. ParseFile is the root of it: TestContainer::Add stores its node in the project, and
 * TextFile calls it once for the first tree and again in Rebuild. References reach a project
 * through SettableReferences, which swaps its list under a lock and then raises an event. The
 * manual books are offered through an adapter whose returned nodes share ownership of the whole
 * library.
 */
#include "ProjectTablesSupport.h"

#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TreeCache.h"
#include "types/errors/ErrorSink.h"

namespace quorvale::php::nodes::project::testing {

// Parse errors go to a sink that dies with the call, so a caller gets the tree but no word of bad
// syntax.
std::shared_ptr<const GlobalCodeNode> ParseFile(std::u16string code, std::u16string path) {
    controlflow::analysis::errors::ErrorSink sink;
    std::unique_ptr<AstSourceUnit> unit;
    std::unique_ptr<PhpNodesFactory> factory;
    AstHelpers::CreateUnit(std::move(code), std::move(path), &sink, unit, factory);
    unit->Parse(*factory, sink);
    // No project on the unit: the container holds the node, which holds the unit.
    AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
    // The unit moves from unique to shared ownership before the node is asked for, since the node
    // must be able to keep it alive after this function returns.
    std::shared_ptr<const syntax::CodeSourceUnit> shared(std::move(unit));
    return GlobalCodeNode::GetNode(shared);
}

// The base is initialized before path_, so it reads the path while it is still whole; only then is
// the path moved into the member.
TextFile::TextFile(std::u16string path, std::u16string code, std::function<void()> onRebuild)
    : LazyFileNode(text::SharedString::Make(path), TreeCache::Instance()), path_(std::move(path)),
      code_(std::move(code)), onRebuild_(std::move(onRebuild)) {}

std::pair<std::shared_ptr<const TextFile>, std::shared_ptr<const GlobalCodeNode>>
TextFile::Make(std::u16string path, std::u16string code, std::function<void()> onRebuild) {
    // The arguments are moved away here, so the parse below reads the file's own copies.
    auto file = std::make_shared<TextFile>(std::move(path), std::move(code), std::move(onRebuild));
    auto tree = ParseFile(file->code_, file->path_);
    file->SetFirstTree(tree);
    return {file, tree};
}

// The hook runs here and not in Make, which calls ParseFile directly, so a counter in the hook
// leaves out the first parse.
std::shared_ptr<const GlobalCodeNode> TextFile::Rebuild() const {
    if (onRebuild_)
        onRebuild_();
    return ParseFile(code_, path_);
}

ReferenceList SettableReferences::References() const {
    std::lock_guard lock(lock_);
    return references_;
}

void SettableReferences::Set(ReferenceList references) {
    {
        // The lock ends before the event is raised: a handler calling References() on this thread
        // would otherwise lock the same non-recursive mutex twice.
        std::lock_guard lock(lock_);
        references_ = std::move(references);
    }
    changed_.Raise(ReferencesChangedEventArgs{});
}

std::shared_ptr<TestContainer> TestContainer::Create(std::u16string name) {
    return std::make_shared<TestContainer>(std::move(name));
}

TestContainer::~TestContainer() {
    // Disposing here, and not in a base destructor, means the name and references still exist and
    // virtual calls still reach this class.
    if (!IsDisposed())
        Dispose();
}

std::shared_ptr<const GlobalCodeNode> TestContainer::Add(std::u16string path, std::u16string code) {
    // The text is copied into the parser because the store below needs it again; the path is not
    // used afterwards and can be moved.
    auto node = ParseFile(code, std::move(path));
    UpdateNode(node, std::u16string_view(code), ContainerUpdateFlags::None);
    return node;
}

namespace {

/// A library node answering as a reference.
class LibraryReference final : public IReference {
public:
    explicit LibraryReference(std::shared_ptr<const library::LibraryNode> library) : library_(std::move(library)) {}

    int32_t Version() const override { return library_->Version(); }
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        return library_->GetClass(name);
    }
    std::shared_ptr<const tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override {
        return library_->GetFunction(name);
    }
    std::shared_ptr<const tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override {
        return library_->GetConstant(name);
    }
    std::shared_ptr<const tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override {
        return library_->GetGlobalVar(name);
    }
    std::shared_ptr<const IFileInfo> GetFile(std::u16string_view path) const override {
        return library_->GetFile(path);
    }
    // The pointer is borrowed from the library and holds good while this reference lives.
    const tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return library_.get(); }
    NodeList<IFunctionNode> Functions() const override { return Share(library_->Functions()); }
    NodeList<ITypeNode> Types() const override { return Share(library_->Types()); }
    NodeList<IConstantNode> Constants() const override { return Share(library_->Constants()); }
    NodeList<IVariableNode> GlobalVars() const override { return Share(library_->GlobalVars()); }
    ReferenceList References() const override { return {}; }

private:
    // Turns borrowed node pointers into shared ones through the aliasing constructor: each points
    // at its node but counts as an owner of library_, so one held function keeps the whole library
    // alive.
    template <class T>
    NodeList<T> Share(std::span<const T* const> nodes) const {
        NodeList<T> result;
        result.reserve(nodes.size());
        for (const T* node : nodes)
            result.push_back(std::shared_ptr<const T>(library_, node));
        return result;
    }

    std::shared_ptr<const library::LibraryNode> library_;
};

} // namespace

std::shared_ptr<const IReference> DefaultBooksReference() {
    // Built on the first call and shared by later ones; the language makes that first call safe
    // when several threads arrive together.
    static const std::shared_ptr<const IReference> books = [] {
        std::vector<std::u16string> names;
        for (std::u16string_view name : library::ManualNodes::DefaultBooks())
            names.emplace_back(name);
        return std::make_shared<const LibraryReference>(
            library::LibraryNodesProvider::Instance().GetNodeForBooks(names, u"en"));
    }();
    return books;
}

} // namespace quorvale::php::nodes::project::testing
