// Test helper: PHP texts parsed with the semantic factory into shared units,
// and tables over their declaration nodes (what a project gives its files).
#pragma once

#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "types/nodes/TableInterfaces.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes::testing {

/// `code` parsed with the semantic factory as the file `path`.
std::shared_ptr<AstSourceUnit> ParseUnit(std::u16string code, std::u16string path,
                                         syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel84);

/// Each valid UTF-8 file of the PHP libraries' corpus (/usr/share/php) that
/// parses, handed to `visit` with its bytes; the number of files visited.
std::size_t ForEachLibraryCorpusFile(const std::function<void(const std::string& path, const std::string& bytes,
                                                              const std::shared_ptr<AstSourceUnit>& unit)>& visit);

/// Lookups take the first declaration of a name in the order the files were
/// added; class and function names compare ignoring case.
class ParsedFiles final : public tables::ITables, public std::enable_shared_from_this<ParsedFiles> {
public:
    /// Parses `code` as the file `path` (a numbered name when empty); the
    /// units live as long as these tables.
    const GlobalCodeNode& Add(std::u16string code, std::u16string path = {},
                              syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel84);

    /// Gives every file (also those added later) a project whose tables are
    /// these; the tables must be held by a `shared_ptr`.
    void AttachProject();

    std::size_t Count() const noexcept { return units_.size(); }
    const std::shared_ptr<AstSourceUnit>& Unit(std::size_t index) const { return units_.at(index); }
    /// The file's root node, keeping the unit alive.
    std::shared_ptr<const GlobalCodeNode> Node(std::size_t index) const;

    int32_t Version() const override { return static_cast<int32_t>(units_.size()); }
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableFunction> GetFunction(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableConstant> GetConstant(const syntax::QualifiedName& name) const override;
    std::shared_ptr<const tables::ITableVar> GetGlobalVar(const syntax::VariableName& name) const override;
    std::shared_ptr<const project::IFileInfo> GetFile(std::u16string_view path) const override;

private:
    /// The first declaration of any file that `match` accepts, shared.
    template <class Result, class Members, class Match>
    std::shared_ptr<const Result> FindFirst(Members members, Match match) const;

    std::vector<std::shared_ptr<AstSourceUnit>> units_;
    std::shared_ptr<const project::IProject> project_;
};

} // namespace quorvale::php::nodes::testing
