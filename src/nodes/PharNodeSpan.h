// Where a declaration read from an entry of a phar archive is.
#pragma once

#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/PositionRange.h"
#include "types/nodes/ProjectInterfaces.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::ast {
class GlobalCode;
}

namespace quorvale::php::nodes {

class PharNodeSpan final : public INodeSpan {
public:
    /// A position in the entry at `path` of the project's archive; a null
    /// project is an argument-null error naming "project".
    PharNodeSpan(std::shared_ptr<const project::IPharProject> project, std::u16string_view path, int32_t line,
                 int32_t column);
    /// The span of a tree parsed from an entry, at the path of the root's
    /// unit; the invalid range for a span of negative length.
    PharNodeSpan(std::shared_ptr<const project::IPharProject> project, const syntax::ast::GlobalCode& root,
                 syntax::Span span);

    /// The entry path of a path inside the archive at `pharFilePath`: without
    /// a leading "phar:", without the archive's own path when it starts within
    /// the first three characters (compared ignoring case), and without
    /// leading slashes.
    static std::u16string EntryPath(std::u16string_view pharFilePath, std::u16string_view path);

    const std::u16string& EntryPath() const noexcept { return entryPath_; }
    text::SharedString FileName() const override;
    syntax::ShortPosition Position() const override { return {range_.StartLine, range_.StartColumn}; }
    syntax::ShortPosition PositionInFile() const override { return Position(); }
    PositionRange RangeInFile() const override { return range_; }
    bool IsPseudoCode() const override { return false; }

private:
    std::shared_ptr<const project::IPharProject> project_;
    std::u16string entryPath_;
    PositionRange range_;
};

} // namespace quorvale::php::nodes
