/*
 * Keeps an indexed PHP file as compressed text plus the data needed to parse it again. Create
 * captures these from a live unit and hands over its tree as the first one; Rebuild makes a later
 * tree from the stored text, and Unit reaches the source unit through whichever tree is current.
 */
#include "server/documents/ClosedPhpFile.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/TreeCache.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "support/ClientUri.h"
#include "text/TextSnap.h"

namespace quorvale::php::languageserver {

ClosedPhpFile::ClosedPhpFile(text::SharedString path, VersionStamp stamp, syntax::LanguageFeatures features,
                             text::compression::CompressedString text,
                             std::shared_ptr<const syntax::ILineBreaks> lineMap,
                             std::weak_ptr<const nodes::project::IProject> project, const void* madeFrom)
    : LazyFileNode(std::move(path), nodes::TreeCache::Instance()), stamp_(stamp), features_(features),
      text_(std::move(text)), lineMap_(std::move(lineMap)), project_(std::move(project)), madeFrom_(madeFrom) {}

std::shared_ptr<const ClosedPhpFile> ClosedPhpFile::Create(const PhpSourceUnit& unit,
                                                           const std::shared_ptr<const nodes::GlobalCodeNode>& tree,
                                                           std::weak_ptr<const nodes::project::IProject> project) {
    std::shared_ptr<const std::u16string> code = unit.CodeText();
    auto file = std::make_shared<const ClosedPhpFile>(
        tree->FilePath(), unit.Stamp(), unit.Features(),
        text::compression::CompressedString::CreateFast(code ? *code : std::u16string()), unit.SharedLineBreaks(),
        std::move(project), &unit);
    // Saves a parse: the tree already built for indexing serves until it is no longer held.
    file->SetFirstTree(tree);
    return file;
}

bool ClosedPhpFile::IsMadeFrom(const PhpSourceUnit& unit) const {
    // The address is only compared, never dereferenced. The stamp must match too, so a unit whose
    // stamp has since changed does not count.
    return madeFrom_ == &unit && stamp_ == unit.Stamp();
}

std::size_t ClosedPhpFile::TextBytes() const {
    // Uncompressed text is UTF-16 at two bytes a unit: 1,000 units count as 2,000 bytes.
    return text_.IsCompressed() ? text_.CompressedBytes().size() : 2 * text_.AsSpan().size();
}

std::shared_ptr<const PhpSourceUnit> ClosedPhpFile::Unit() const {
    std::shared_ptr<const nodes::GlobalCodeNode> tree = Tree();
    const auto* unit = tree ? dynamic_cast<const PhpSourceUnit*>(tree->Root().SourceUnit()) : nullptr;
    // Shares ownership with the tree while pointing at the unit inside it, so holding the unit
    // keeps the whole tree alive.
    return unit ? std::shared_ptr<const PhpSourceUnit>(tree, unit) : nullptr;
}

std::shared_ptr<const nodes::GlobalCodeNode> ClosedPhpFile::Rebuild() const {
    // The same parse the file was indexed with: same text, level and
    // options, so its declarations come out in the same places.
    auto snapshot = std::make_shared<text::snapshot::TextSnap>(nullptr, text_.ToString(), 0);
    auto document = std::make_shared<PhpTextDocument>(
        nullptr, quorvale::languageserver::textdocument::ClientUri(FilePath().View()), snapshot, features_, stamp_);
    auto unit = std::make_shared<PhpSourceUnit>(*document, snapshot);
    std::vector<php::controlflow::analysis::errors::CommonError> errors;
    if (!unit->ParseUnit(false, errors))
        return nullptr;
    // The project is held weakly; once it is gone, the tree is still built, just without one.
    if (auto project = project_.lock())
        unit->SetProject(project);
    // Must follow the parse. The compressed copy stays in this object for the next rebuild.
    unit->FreeSourceSnapshots();
    return nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
}

} // namespace quorvale::php::languageserver
