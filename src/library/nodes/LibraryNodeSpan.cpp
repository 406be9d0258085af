#include "library/nodes/LibraryNodeSpan.h"

#include "library/nodes/GeneratedSourcesFolder.h"
#include "library/nodes/LibraryNode.h"
#include "nodes/BaseAstNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/StringExtension.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "text/doccomments/ListPool.h"

#include <algorithm>

namespace quorvale::php::library {

namespace {

// The name of the library the node belongs to: the top of its parent chain.
text::SharedString LibraryName(const BaseLibraryNode& node) {
    const nodes::BaseNode* top = &node;
    for (const auto* library = &node; library;) {
        const nodes::BaseNode* parent = library->Parent();
        if (!parent)
            break;
        top = parent;
        library = dynamic_cast<const BaseLibraryNode*>(parent);
        if (!library)
            if (const auto* ast = dynamic_cast<const nodes::BaseAstNode*>(parent))
                top = &nodes::NodeHelpers::GetRoot(ast);
    }
    return top->Name();
}

} // namespace

LibraryNodeSpan::LibraryNodeSpan(std::shared_ptr<const BaseLibraryNode> node)
    : node_(std::move(node)), generated_(true) {
    if (!node_)
        throw ArgumentNullException("node");
}

LibraryNodeSpan::LibraryNodeSpan(std::shared_ptr<const BaseLibraryNode> node, std::u16string fileName, int32_t line,
                                 int32_t column)
    : node_(std::move(node)), generated_(false), fileName_(text::SharedString::Make(fileName)), line_(line),
      column_(column) {
    if (!node_)
        throw ArgumentNullException("node");
    std::call_once(initialized_, [] {});
}

std::shared_ptr<const BaseLibraryNode> LibraryNodeSpan::Share(const BaseLibraryNode& node) {
    if (const LibraryNode* library = node.OwningLibrary())
        return library->Share(&node);
    // Without a library node: valid while the caller holds the node.
    return std::shared_ptr<const BaseLibraryNode>(std::shared_ptr<const void>(), &node);
}

const BaseLibraryNode& LibraryNodeSpan::OwnerOf(const BaseLibraryNode& node) {
    const nodes::IConstantNode* constant = node.AsConstant();
    bool member = node.AsMethod() || node.AsField() || (constant && constant->AsTypeMember());
    if (member)
        if (const auto* type = dynamic_cast<const BaseLibraryNode*>(node.Parent()))
            return *type;
    return node;
}

void LibraryNodeSpan::EnsureLocation() const {
    std::call_once(initialized_, [this] { InitializeLocation(); });
}

void LibraryNodeSpan::InitializeLocation() const {
    const BaseLibraryNode& owner = OwnerOf(*node_);
    std::u16string folder = GeneratedSourcesFolder::LibraryFolderName(LibraryName(owner).View());
    std::u16string file = GeneratedSourcesFolder::SourceFileName(owner.Name().View());
    std::u16string code;
    int32_t line = 0;
    int32_t column = 0;
    std::filesystem::path path = IsPseudoCode(code, line, column) ? GeneratedSourcesFolder::Write(folder, file, code)
                                                                  : GeneratedSourcesFolder::SourcePath(folder, file);
    fileName_ = text::SharedString::Make(text::Utf8ToUtf16(path.string()));
    line_ = line;
    column_ = column;
}

text::SharedString LibraryNodeSpan::FileName() const {
    EnsureLocation();
    return fileName_;
}

syntax::ShortPosition LibraryNodeSpan::Position() const {
    EnsureLocation();
    return {line_, column_};
}

nodes::PositionRange LibraryNodeSpan::RangeInFile() const {
    return nodes::PositionRange(Position(), 0);
}

bool LibraryNodeSpan::IsPseudoCode(std::u16string& code, int32_t& line, int32_t& column) const {
    code.clear();
    line = 0;
    column = 0;
    const BaseLibraryNode& owner = OwnerOf(*node_);
    // Global variables have no declaration to write.
    if (!generated_ || (owner.AsVariable() && !owner.AsField()))
        return false;
    std::vector<std::u16string>* lines = nullptr;
    auto scope = doccomments::ListPool<std::u16string>::Scoped(lines);
    lines->clear();
    lines->emplace_back(u"<?php // Generated code");
    lines->emplace_back();
    int32_t index = 0;
    owner.GenerateCode(*lines, node_.get(), index);
    if (lines->empty()) {
        line = -1;
        column = -1;
        return false;
    }
    line = std::clamp(index, 0, static_cast<int32_t>(lines->size()) - 1);
    column = std::max(::php::kestrune::language::nodes::StringExtension::IndexOfNonWhiteSpace((*lines)[line]), 0);
    std::size_t size = lines->size();
    for (const std::u16string& text : *lines)
        size += text.size();
    code.reserve(size);
    for (std::size_t i = 0; i < lines->size(); ++i) {
        if (i)
            code.push_back(u'\n');
        code.append((*lines)[i]);
    }
    lines->clear();
    return true;
}

} // namespace quorvale::php::library
