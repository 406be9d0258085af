// A PHP file read from disk and not open in the editor, as its project keeps
// it: the path, the stamp and the text it was indexed with (compressed), its
// line table and language level. Its tree is made again from that text when
// a declaration of it is asked for.
#pragma once

#include "server/VersionStamp.h"

#include "nodes/LazyFileNode.h"
#include "syntax/LanguageFeatures.h"
#include "text/CompressedString.h"
#include "text/ILineBreaks.h"

#include <memory>

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class ClosedPhpFile final : public nodes::LazyFileNode {
public:
    /// The file of `unit`, whose tree `tree` is (the node of `unit`'s root);
    /// the unit must still hold its text. Later trees belong to `project`
    /// while it lives.
    static std::shared_ptr<const ClosedPhpFile> Create(const PhpSourceUnit& unit,
                                                       const std::shared_ptr<const nodes::GlobalCodeNode>& tree,
                                                       std::weak_ptr<const nodes::project::IProject> project);

    /// The file of a server node when it is kept without its tree, else null.
    static const ClosedPhpFile* Of(const nodes::project::IFileInfo* node) {
        return dynamic_cast<const ClosedPhpFile*>(node);
    }

    /// The stamp of the text the file was indexed with.
    const VersionStamp& Stamp() const noexcept { return stamp_; }
    /// Whether the file was made from that very unit (which is alive).
    bool IsMadeFrom(const PhpSourceUnit& unit) const;
    std::shared_ptr<const syntax::ILineBreaks> LineMap() const noexcept { return lineMap_; }
    /// The text the file was indexed with.
    std::u16string Text() const { return text_.ToString(); }
    /// The bytes the kept text takes.
    std::size_t TextBytes() const;
    /// The unit of the file's tree (made again when none is held), sharing
    /// the tree; null when the text no longer parses.
    std::shared_ptr<const PhpSourceUnit> Unit() const;

    ClosedPhpFile(text::SharedString path, VersionStamp stamp, syntax::LanguageFeatures features,
                  text::compression::CompressedString text, std::shared_ptr<const syntax::ILineBreaks> lineMap,
                  std::weak_ptr<const nodes::project::IProject> project, const void* madeFrom);

protected:
    std::shared_ptr<const nodes::GlobalCodeNode> Rebuild() const override;

private:
    VersionStamp stamp_;
    syntax::LanguageFeatures features_;
    text::compression::CompressedString text_;
    std::shared_ptr<const syntax::ILineBreaks> lineMap_;
    std::weak_ptr<const nodes::project::IProject> project_;
    // Compared only while the unit is alive, so no other unit can have it.
    const void* madeFrom_;
};

} // namespace quorvale::php::languageserver
