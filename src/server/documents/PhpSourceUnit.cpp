/*
 * Binds one parse of a PHP text to the snapshot, line table and projection it came from. The
 * constructors choose the text and keep a projection only if it was made over that same snapshot;
 * ParseUnit then builds the tree and hands back the errors. FreeSourceSnapshots later lets go of
 * the document and the texts while the tree stays usable. Because that can happen while others
 * read, the document link, snapshot, projection and line table share one mutex, and accessors
 * return copies of the pointers.
 */
#include "server/documents/PhpSourceUnit.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/TokensCollection.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "server/documents/PhpTextDocument.h"
#include "text/LineBreaks.h"
#include "types/errors/ErrorSink.h"

#include <exception>

namespace quorvale::php::languageserver {

using quorvale::languageserver::projection::ITextProjection;
using quorvale::languageserver::projection::ProjectionMappingList;
using quorvale::languageserver::projection::TextProjection;
using quorvale::languageserver::utils::TextSnapExtensions;

namespace {

// Resolves a missing snapshot before the constructors compare it with a projection's content, so
// the comparison uses the text that is really parsed.
std::shared_ptr<text::snapshot::ITextSnap> SnapshotOrContent(PhpTextDocument& document,
                                                             std::shared_ptr<text::snapshot::ITextSnap> snapshot) {
    return snapshot ? std::move(snapshot) : document.ContentSnap();
}

} // namespace

// The unnamed int only tells this constructor apart from the public one that delegates to it. The
// base is initialised before the members, so the text is read before the snapshot pointer is moved
// away.
PhpSourceUnit::PhpSourceUnit(PhpTextDocument& document, std::shared_ptr<ITextSnap> snapshot, int)
    : SemanticSourceUnit(snapshot ? TextSnapExtensions::GetText(*snapshot) : std::u16string(),
                         document.Uri().ToString(), document.LanguageFeatures()),
      document_(document.weak_from_this()), textSnapshot_(std::move(snapshot)), stamp_(document.Stamp()) {
    // The snapshot is itself a line table, so one object fills both roles until
    // FreeSourceSnapshots separates them.
    if (textSnapshot_)
        lineMap_ = textSnapshot_;
    else
        lineMap_ = syntax::LineBreaks::Create(std::u16string_view());
}

PhpSourceUnit::PhpSourceUnit(PhpTextDocument& document, std::shared_ptr<ITextSnap> snapshot)
    : PhpSourceUnit(document, SnapshotOrContent(document, std::move(snapshot)), 0) {
    // The document's projection is that of its newest text: it maps this
    // unit only when made with this very snapshot.
    if (auto projection = document.Projection(); projection && projection->Content() == textSnapshot_)
        TakeProjection(std::move(projection));
}

PhpSourceUnit::PhpSourceUnit(PhpTextDocument& document, std::shared_ptr<ITextSnap> snapshot,
                             std::shared_ptr<const TextProjection> projection)
    : PhpSourceUnit(document, SnapshotOrContent(document, std::move(snapshot)), 0) {
    // Compares identity, not equal text: a projection over another snapshot is silently dropped,
    // and the unit then answers from its own line table.
    if (projection && projection->Content() == textSnapshot_)
        TakeProjection(std::move(projection));
}

PhpSourceUnit::PhpSourceUnit(const PhpSourceUnit& parsed, const Bare&)
    : SemanticSourceUnit(std::u16string(), std::u16string(parsed.FilePath()), parsed.Features()),
      stamp_(parsed.stamp_) {
    // Freeing the snapshots of the parsed unit changes these four members, so they are copied
    // together under its lock. The stamp is fixed at construction and needs none.
    std::lock_guard lock(parsed.lock_);
    document_ = parsed.document_;
    textSnapshot_ = parsed.textSnapshot_;
    projection_ = parsed.projection_;
    lineMap_ = parsed.lineMap_;
}

std::shared_ptr<PhpSourceUnit> PhpSourceUnit::WithoutTree() const {
    auto bare = std::make_shared<PhpSourceUnit>(*this, Bare{});
    bare->FreeCode(); // it has none: marks it so for readers that ask
    return bare;
}

// Called only from the constructors, before the unit is shared, hence without the lock.
void PhpSourceUnit::TakeProjection(std::shared_ptr<const TextProjection> projection) {
    // Only a projection that really maps (a template) is kept with the unit.
    if (projection && projection->ProjectionMapping())
        projection_ = std::move(projection);
}

// A null node, another kind of node or a unit of another class fails one of the casts and gives
// null.
const PhpSourceUnit* PhpSourceUnit::OfNode(const nodes::project::IFileInfo* node) {
    const auto* root = dynamic_cast<const nodes::GlobalCodeNode*>(node);
    return root ? dynamic_cast<const PhpSourceUnit*>(root->Root().SourceUnit()) : nullptr;
}

bool PhpSourceUnit::IsLive() const {
    // Document() releases the unit's lock before returning, so the document's own lock is not
    // taken inside it.
    std::shared_ptr<PhpTextDocument> document = Document();
    return document && document->IsLive();
}

std::shared_ptr<PhpTextDocument> PhpSourceUnit::Document() const {
    std::lock_guard lock(lock_);
    // Also null when the document itself has been destroyed, since the unit does not keep it
    // alive.
    return document_.lock();
}

std::shared_ptr<text::snapshot::ITextSnap> PhpSourceUnit::TextSnapshot() const {
    std::lock_guard lock(lock_);
    return textSnapshot_;
}

std::shared_ptr<const syntax::ILineBreaks> PhpSourceUnit::LineMap() const {
    std::lock_guard lock(lock_);
    return lineMap_;
}

std::shared_ptr<const ITextProjection> PhpSourceUnit::Projection() const {
    std::lock_guard lock(lock_);
    return projection_;
}

bool PhpSourceUnit::ParseUnit(bool isLive, std::vector<php::controlflow::analysis::errors::CommonError>& errors) {
    // Declared outside the try block, so errors reported before an exception still reach the
    // caller.
    php::controlflow::analysis::errors::ErrorSink sink;
    try {
        // Every document keeps the literal texts and wrapper nodes an editor
        // needs (the factory's options start set), so `isLive` changes nothing yet.
        (void)isLive;
        nodes::PhpNodesFactory factory(this, &sink, Features());
        // Trace tags of the doc blocks read their expressions with the parser.
        doccomments::TraceTag::SetExpressionParser(&nodes::AstHelpers::ParseExpression);
        nodes::TokensCollection tokens;
        // The order matters: parsing fills the tokens, the comments are taken from them, and the
        // type aliases are collected from the doc blocks of those comments.
        Parse(&factory, &sink, &tokens);
        SetComments(tokens.TakeComments());
        SetGlobalTypeAliases(nodes::AstHelpers::CollectGlobalTypeAliases(*this, Comments()->PhpDocBlocks()));
        nodes::AstHelpers::FinalizeSourceUnitProperties(*this, nullptr, &factory);
    } catch (const std::exception&) {
        // A failing parse counts as no tree; the document keeps its older one.
        SetAst(nullptr);
    }
    // A tree and a syntax error can occur together: the method then returns true although the
    // document is marked as having parse errors.
    bool hasTree = HasTree();
    if (auto document = Document())
        document->SetHasParseErrors(!hasTree || sink.HasSyntaxError());
    errors = sink.TakeErrors();
    return hasTree;
}

// Reads nothing from the text. The root is allocated in the unit's own arena, and HasTree is true
// afterwards.
syntax::ast::GlobalCode* PhpSourceUnit::ParseEmptyAst() {
    auto* root =
        Arena().New<syntax::ast::GlobalCode>(syntax::Span::Invalid(), syntax::ast::NodeArray<syntax::ast::Statement>(),
                                             static_cast<syntax::SourceUnit*>(this));
    SetAst(root);
    return root;
}

void PhpSourceUnit::FreeSourceSnapshots() {
    std::lock_guard lock(lock_);
    document_.reset();
    // The line table may be the snapshot itself, so resetting only textSnapshot_ would keep the
    // whole text in memory. A second call finds no snapshot and leaves the table alone.
    if (textSnapshot_) {
        // The unit's own table was made from the same text: one table serves both.
        lineMap_ = SharedLineBreaks();
        textSnapshot_.reset();
    }
    // The cast fails for a unit without a projection, which then stays null.
    if (auto live = std::dynamic_pointer_cast<const TextProjection>(projection_))
        projection_ = live->WithoutSnapshots();
    // The parser's own copy of the text goes too: nothing in the tree views it.
    FreeCode();
}

bool PhpSourceUnit::TryGetSnapshot(std::u16string& text) const {
    // The lock is held only to copy the pointer; the text is built after its release. On failure
    // the caller's string is left untouched.
    auto snapshot = TextSnapshot();
    if (!snapshot)
        return false;
    text = TextSnapExtensions::GetText(*snapshot);
    return true;
}

// Can differ from TryGetSnapshot: after an edit the document's snapshot is newer than the tree,
// and for a template it holds the template, not the PHP made from it.
bool PhpSourceUnit::TryGetSourceText(std::u16string& text) const {
    auto document = Document();
    if (!document)
        return false;
    text = TextSnapExtensions::GetText(*document->Snapshot());
    return true;
}

std::shared_ptr<const syntax::ILineBreaks> PhpSourceUnit::SourceSnapshot() const {
    std::lock_guard lock(lock_);
    if (projection_)
        return projection_->SourceSnapshot();
    // Without a projection, source and content are the same text, so both accessors return this
    // table.
    return lineMap_;
}

std::shared_ptr<const syntax::ILineBreaks> PhpSourceUnit::ContentSnapshot() const {
    std::lock_guard lock(lock_);
    if (projection_)
        return projection_->ContentSnapshot();
    return lineMap_;
}

std::shared_ptr<const ProjectionMappingList> PhpSourceUnit::ProjectionMapping() const {
    std::lock_guard lock(lock_);
    // Null means that source and content positions are the same.
    return projection_ ? projection_->ProjectionMapping() : nullptr;
}

} // namespace quorvale::php::languageserver
