// Parsed snippets for the declaration checks: tables over the files of a
// test and the built-in library, and the diagnostics one check reports.
#pragma once

#include "nodes/AstSourceUnit.h"
#include "nodes/TypeNode.h"
#include "types/errors/CommonError.h"
#include "types/nodes/TableInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes::validation::testing {

/// The files' declarations first, then the built-in library's.
class SnippetTables final : public tables::EmptyTables {
public:
    SnippetTables();
    /// Parses `code` as one more file.
    void Add(std::u16string code);

    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    int32_t Version() const override { return static_cast<int32_t>(units_.size()); }

    /// Every type node of the files, in order.
    std::vector<const TypeNode*> Types() const;
    const std::vector<std::shared_ptr<AstSourceUnit>>& Units() const noexcept { return units_; }

private:
    std::vector<std::shared_ptr<AstSourceUnit>> units_;
    std::shared_ptr<const tables::ITables> library_;
};

/// One diagnostic as a test reads it.
struct Reported {
    int32_t Code = 0;
    std::string Text;
    /// The 1-based line of the span's start in the first file.
    int32_t Line = 0;
    std::string Marked;
    std::string Fix;
};

/// Runs the type checks over every type of `code` (report-unknown on).
std::vector<Reported> CheckTypes(const std::u16string& code);

/// Runs the PHPDoc checks over every doc comment of `code` (report-unknown on).
std::vector<Reported> CheckDocComments(const std::u16string& code);

/// "code@line: text" of each diagnostic, joined by newlines.
std::string Describe(const std::vector<Reported>& reports);

} // namespace quorvale::php::nodes::validation::testing
