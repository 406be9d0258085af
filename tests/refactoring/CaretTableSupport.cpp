// The caret tables' runner, apart from the project helpers the benchmark shares.
#include "RefactoringTestSupport.h"

#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace quorvale::php::refactoring::testing {

// Parses the row's code, looks up the node at the caret with a type provider built over that
// project's tables, and returns its description as text.
std::string FindAtCaret(const CaretCase& row) {
    CaretFile file = ParseWithCaret(row.Code);
    auto provider = RefactoringTypeProvider::Create(file.Project->Tables());
    auto found = visitors::FindNodeVisitor::FindNodeAt(file.File, file.Caret, provider.get(), row.ResolveAliases);
    return Describe(found.get(), file.Code);
}

// EXPECT_EQ lets the remaining rows run after a mismatch; the row's name and code identify it.
void RunCaretTable(std::span<const CaretCase> rows) {
    for (const CaretCase& row : rows)
        EXPECT_EQ(FindAtCaret(row), row.Expected) << row.Name << "\n" << text::Utf16ToUtf8(row.Code);
}

} // namespace quorvale::php::refactoring::testing
