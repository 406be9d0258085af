// Parsed snippets for the declaration checks: tables over the files of a
// test and the built-in library, and the diagnostics one check reports.
#pragma once

#include "nodes/AstSourceUnit.h"
#include "nodes/TypeNode.h"
#include "types/errors/CommonError.h"
#include "types/errors/CommonErrorSink.h"
#include "types/nodes/TableInterfaces.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quorvale::php::nodes::validation::testing {

/// The files' declarations first (several of one name merged), then the
/// built-in library's.
class SnippetTables final : public tables::EmptyTables, public std::enable_shared_from_this<SnippetTables> {
public:
    SnippetTables();
    /// Parses `code` as one more file; when these tables are shared, the
    /// file's project answers with them (traits need it).
    void Add(std::u16string code);

    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    int32_t Version() const override { return static_cast<int32_t>(units_.size()); }

    /// Every type node of the files, in order.
    std::vector<const TypeNode*> Types() const;
    const std::vector<std::shared_ptr<AstSourceUnit>>& Units() const noexcept { return units_; }

private:
    std::vector<std::shared_ptr<AstSourceUnit>> units_;
    std::shared_ptr<const tables::ITables> library_;
    std::shared_ptr<const project::IProject> project_;
};

/// One row of a table of snippets: its name, the PHP code and what the
/// check under test makes of it (each table says in which form).
struct SnippetCase {
    const char* Name;
    const char16_t* Code;
    const char* Expected;
};

/// Names the parameterised tests after their rows.
struct SnippetCaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.Name;
    }
};

/// ASCII lower case, as PHP compares class names.
std::u16string Lower(std::u16string_view text);

/// Tables over many parsed files, by class name, then the built-in library.
class CorpusTables final : public tables::EmptyTables, public std::enable_shared_from_this<CorpusTables> {
public:
    CorpusTables();
    /// Keeps the unit; indexes its types whose lower-cased fully qualified
    /// names `wanted` holds (the first declaration of a name wins).
    void Add(std::shared_ptr<AstSourceUnit> unit, const std::set<std::u16string>& wanted);
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    /// The indexed type of a name ("A\\B"), or null.
    std::shared_ptr<const TypeNode> Find(std::u16string_view name) const;

private:
    std::vector<std::shared_ptr<AstSourceUnit>> units_;
    std::map<std::u16string, std::shared_ptr<const TypeNode>> types_;
    std::shared_ptr<const tables::ITables> library_;
    std::shared_ptr<const project::IProject> project_;
};

/// The classes PHP 8.2 loads from the libraries under /usr/share/php
/// (tools/oracles/loaded_classes.php), by the file PHP took each from.
struct LoadedClasses {
    std::map<std::string, std::vector<std::string>> ByFile;
    std::size_t Count = 0;
    /// The tables of those files, each listed class the declaration PHP took.
    std::shared_ptr<CorpusTables> Tables() const;
};

/// Empty when php or the corpus is missing.
LoadedClasses ReadLoadedClasses();

/// One diagnostic as a test reads it.
struct Reported {
    int32_t Code = 0;
    std::string Text;
    /// The 1-based line of the span's start in the first file.
    int32_t Line = 0;
    std::string Marked;
    std::string Fix;
};

/// The errors of `sink` as reports; lines count in `code`.
std::vector<Reported> ToReported(const std::u16string& code,
                                 const controlflow::analysis::helpers::CommonErrorSink& sink);

/// Runs the type checks over every type of `code` (report-unknown on).
std::vector<Reported> CheckTypes(const std::u16string& code);

/// Runs the PHPDoc checks over every doc comment of `code` (report-unknown on).
std::vector<Reported> CheckDocComments(const std::u16string& code);

/// "code@line: text" of each diagnostic, joined by newlines.
std::string Describe(const std::vector<Reported>& reports);

} // namespace quorvale::php::nodes::validation::testing
