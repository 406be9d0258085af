// The server's source unit: one parse of one text of a PHP document (or of
// the PHP projection of a Blade template), with the snapshot it was parsed
// from and the projection that maps it back to the document.
#pragma once

#include "server/VersionStamp.h"

#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/TextProjection.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Statements.h"
#include "text/ILineBreaks.h"
#include "text/ITextSnap.h"
#include "types/errors/CommonError.h"
#include "types/nodes/ProjectInterfaces.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorvale::php::languageserver {

class PhpTextDocument;

/// Thread-safe for readers; `ParseUnit` runs once, before the unit is shared.
class PhpSourceUnit final : public nodes::SemanticSourceUnit,
                            public quorvale::languageserver::projection::ITextProjection {
    struct Bare {};

public:
    using ITextSnap = text::snapshot::ITextSnap;

    /// A unit over `snapshot`, else over the document's content snapshot. The
    /// unit refers to the document weakly (when it is held by a shared pointer).
    explicit PhpSourceUnit(PhpTextDocument& document, std::shared_ptr<ITextSnap> snapshot = nullptr);
    /// A unit over a snapshot of a template with the projection made with it
    /// (the document's projection belongs to its newest text only).
    PhpSourceUnit(PhpTextDocument& document, std::shared_ptr<ITextSnap> snapshot,
                  std::shared_ptr<const quorvale::languageserver::projection::TextProjection> projection);

    /// The unit of a file node the server made (a global-code node over a
    /// unit of this kind), or null.
    static const PhpSourceUnit* OfNode(const nodes::project::IFileInfo* node);
    /// Whether the unit belongs to a document the editor has open.
    bool IsLive() const;

    /// The document parsed; null once the snapshots were freed.
    std::shared_ptr<PhpTextDocument> Document() const;
    /// The text parsed; null once the snapshots were freed.
    std::shared_ptr<ITextSnap> TextSnapshot() const;
    /// The projection of a Blade template (live, or without its texts once
    /// freed); null for PHP files.
    std::shared_ptr<const quorvale::languageserver::projection::ITextProjection> Projection() const;
    /// The line table of the text parsed; kept when the texts are freed.
    std::shared_ptr<const syntax::ILineBreaks> LineMap() const;

    /// Parses the text; the document's `HasParseErrors` becomes whether there
    /// is no tree or a syntax error was reported. `isLive` keeps the wrapper
    /// nodes an editor needs. Never throws for the text: a failing parse
    /// leaves no tree. True when a tree was made.
    bool ParseUnit(bool isLive, std::vector<php::controlflow::analysis::errors::CommonError>& errors);
    /// A unit of the same document, text, projection and stamp with neither
    /// code nor tree: what a parse that made no tree keeps for its errors.
    /// Such a parse stops at the first syntax error and leaves the nodes made
    /// before it in its arena, tens of mebibytes in a large file.
    std::shared_ptr<PhpSourceUnit> WithoutTree() const;
    /// For `WithoutTree` only (the tag cannot be named outside).
    PhpSourceUnit(const PhpSourceUnit& parsed, const Bare&);
    /// The empty tree (invalid span, no statements) made the unit's tree.
    syntax::ast::GlobalCode* ParseEmptyAst();
    bool HasTree() const noexcept { return Ast() != nullptr; }
    /// The document's stamp when the unit was made: texts of one file are
    /// ordered by it.
    const VersionStamp& Stamp() const noexcept { return stamp_; }

    /// Drops the document and the text; a live projection becomes its form
    /// without snapshots. The tree, the line table and the mapping stay.
    void FreeSourceSnapshots();

    /// The text parsed, while it is kept.
    bool TryGetSnapshot(std::u16string& text) const;
    /// The full text of the document's live snapshot, while the document is kept.
    bool TryGetSourceText(std::u16string& text) const;

    std::shared_ptr<const syntax::ILineBreaks> SourceSnapshot() const override;
    std::shared_ptr<const syntax::ILineBreaks> ContentSnapshot() const override;
    std::shared_ptr<const quorvale::languageserver::projection::ProjectionMappingList>
    ProjectionMapping() const override;

private:
    PhpSourceUnit(PhpTextDocument& document, std::shared_ptr<ITextSnap> snapshot, int);
    void TakeProjection(std::shared_ptr<const quorvale::languageserver::projection::TextProjection> projection);

    mutable std::mutex lock_;
    std::weak_ptr<PhpTextDocument> document_;
    std::shared_ptr<ITextSnap> textSnapshot_;
    std::shared_ptr<const quorvale::languageserver::projection::ITextProjection> projection_;
    std::shared_ptr<const syntax::ILineBreaks> lineMap_;
    VersionStamp stamp_;
};

} // namespace quorvale::php::languageserver
