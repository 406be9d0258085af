/*
 * Locates a declaration inside a phar archive by pairing an entry path with a line and column
 * range. The constructors reduce the given path to one relative to the archive, and FileName joins
 * it to the archive's path again. Both steps read the path from the project, which the span shares
 * ownership of.
 */
#include "nodes/PharNodeSpan.h"

#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/SourceUnitMapping.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

namespace quorvale::php::nodes {

PharNodeSpan::PharNodeSpan(std::shared_ptr<const project::IPharProject> project, std::u16string_view path, int32_t line,
                           int32_t column)
    : project_(std::move(project)), range_(syntax::ShortPosition{line, column}, 0) {
    if (!project_)
        throw ArgumentNullException("project");
    entryPath_ = EntryPath(project_->PharFilePath().View(), path);
}

PharNodeSpan::PharNodeSpan(std::shared_ptr<const project::IPharProject> project, const syntax::ast::GlobalCode& root,
                           syntax::Span span)
    : PharNodeSpan(std::move(project), root.ContainingSourceUnit() ? root.ContainingSourceUnit()->FilePath() : u"", -1,
                   -1) {
    // The delegated constructor has already set line and column to -1; that position stays when
    // the span is valid but the unit is not a SemanticSourceUnit.
    if (!span.IsValid()) {
        range_ = PositionRange::Invalid();
        return;
    }
    if (const auto* unit = dynamic_cast<const SemanticSourceUnit*>(root.ContainingSourceUnit())) {
        const SourceUnitMapping::Range range = SourceUnitMapping::GetRangeFromSpan(unit->LineBreaks(), span);
        range_ = PositionRange(range.Start.Line, range.Start.Character, range.End.Line, range.End.Character);
    }
}

std::u16string PharNodeSpan::EntryPath(std::u16string_view pharFilePath, std::u16string_view path) {
    if (path.starts_with(u"phar:"))
        path.remove_prefix(5);
    // Only a match near the start is the archive's own path ("phar://" and
    // a drive or a slash may come before it).
    if (!pharFilePath.empty() && path.size() >= pharFilePath.size()) {
        for (std::size_t at = 0; at <= 2 && at + pharFilePath.size() <= path.size(); ++at) {
            if (quorvale::text::EqualsIgnoreCase(path.substr(at, pharFilePath.size()), pharFilePath)) {
                path.remove_prefix(at + pharFilePath.size());
                break;
            }
        }
    }
    while (!path.empty() && (path.front() == u'/' || path.front() == u'\\'))
        path.remove_prefix(1);
    return std::u16string(path);
}

text::SharedString PharNodeSpan::FileName() const {
    std::u16string name(project_->PharFilePath().View());
    // EntryPath strips leading slashes, so the separator has to be put back here, unless the
    // archive path is empty or already ends in one.
    if (!name.empty() && name.back() != u'/' && name.back() != u'\\')
        name += u'/';
    name += entryPath_;
    return quorvale::text::SharedString::Make(name);
}

} // namespace quorvale::php::nodes
