#include "library/nodes/LibraryNode.h"

#include "library/nodes/DefaultLibraryNodeLocation.h"
#include "nodes/NodeComparerByName.h"
#include "text/StringInterns.h"

#include <utility>

namespace quorvale::php::library {

namespace {

// The first library node made (the shared empty library) gets 100.
std::atomic<int32_t> versionCounter{99};

template <class T>
void AssignSorted(std::vector<T>& target, std::vector<T> nodes) {
    nodes::NodeComparerByName::OrdinalIgnoreCase().Sort(nodes);
    target = std::move(nodes);
}

} // namespace

LibraryNode::LibraryNode(std::u16string name, std::u16string language,
                         std::shared_ptr<const ILibraryNodeLocation> location, const nodes::tables::ITables* tables)
    : BaseLibraryNode(nullptr), tables_(tables), location_(std::move(location)),
      stringTable_(syntax::StringTable::Allocate()),
      namespaces_(std::make_unique<
                  std::unordered_map<syntax::QualifiedName, syntax::QualifiedName::NameArray, NamespaceHash>>()),
      linkBuilder_(std::make_unique<text::compression::PackedStringPool::CharSeparatedPoolBuilder>()),
      name_(text::SharedString::Make(name)), language_(language.empty() ? u"en" : std::move(language)),
      version_(versionCounter.fetch_add(1, std::memory_order_relaxed) + 1) {
    if (!location_)
        location_ = std::make_shared<DefaultLibraryNodeLocation>();
}

LibraryNode::~LibraryNode() = default;

void LibraryNode::SetFunctions(std::vector<const nodes::IFunctionNode*> nodes) {
    AssignSorted(functions_, std::move(nodes));
}

void LibraryNode::SetTypes(std::vector<const nodes::ITypeNode*> nodes) {
    AssignSorted(types_, std::move(nodes));
}

void LibraryNode::SetConstants(std::vector<const nodes::IConstantNode*> nodes) {
    AssignSorted(constants_, std::move(nodes));
}

void LibraryNode::SetGlobalVars(std::vector<const nodes::IVariableNode*> nodes) {
    AssignSorted(globalVars_, std::move(nodes));
}

text::SharedString LibraryNode::GetOrAdd(std::u16string_view text) {
    return std::as_const(*this).GetOrAdd(text);
}

text::SharedString LibraryNode::GetOrAdd(std::u16string_view text) const {
    if (text.empty())
        return text::SharedString::EmptyString();
    if (text::SharedString common = syntax::StringInterns::TryIntern(text); !common.IsNull())
        return common;
    if (stringTable_)
        return stringTable_->Add(text);
    return text::SharedString::Make(text);
}

syntax::QualifiedName::NameArray LibraryNode::Intern(syntax::QualifiedName::NameArray names) const {
    if (!names || names->empty())
        return syntax::Name::EmptyNames();
    if (!namespaces_)
        return BaseLibraryNode::Intern(std::move(names));
    syntax::QualifiedName key(syntax::Name(), names, false);
    auto found = namespaces_->find(key);
    if (found != namespaces_->end())
        return found->second;
    syntax::QualifiedName::NameArray interned = BaseLibraryNode::Intern(std::move(names));
    namespaces_->emplace(syntax::QualifiedName(syntax::Name(), interned, false), interned);
    return interned;
}

int32_t LibraryNode::PackUri(std::u16string_view uri) {
    if (uri.empty() || !linkBuilder_)
        return 0;
    return linkBuilder_->AddString(uri);
}

bool LibraryNode::UnpackUri(int32_t index, std::u16string& uri) const {
    uri.clear();
    if (index == 0)
        return false;
    if (linkBuilder_)
        return linkBuilder_->TryGetString(index, uri);
    return links_ && links_->TryGetString(index, uri);
}

void LibraryNode::FreeStringTable() {
    stringTable_.reset();
    namespaces_.reset();
    if (linkBuilder_) {
        links_ = linkBuilder_->Build();
        linkBuilder_.reset();
    }
}

void LibraryNode::Dispose() {
    if (disposed_.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    if (stringTable_)
        FreeStringTable();
}

std::shared_ptr<const nodes::INodeSpan> LibraryNode::GetNodeSpan(const nodes::INode& node) const {
    return location_->GetNodeSpan(node);
}

bool LibraryNode::TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const {
    return location_->TryGetHelpUri(node, uri);
}

const LibraryNodeCompatibility* LibraryNode::KeepCompatibility(const LibraryNodeCompatibility& compatibility) {
    return arena_.New<LibraryNodeCompatibility>(compatibility);
}

} // namespace quorvale::php::library
