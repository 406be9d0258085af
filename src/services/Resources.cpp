/*
 * Looks a text up by key in a fixed table, scanning it from the top on each call, with no
 * allocation and no shared mutable state. Placeholders such as {0} are returned as written, not
 * filled in.
 */
#include "services/Resources.h"

#include <utility>

namespace quorvale::languageserver::utils {

std::u16string_view Resources::GetString(std::u16string_view key) noexcept {
    static constexpr std::pair<std::u16string_view, std::u16string_view> texts[] = {
        {u"AutoFqnDetail", u"(auto FQN) {0}"},
        {u"AutoImportDetail", u"(auto import) {0}"},
        {u"FormattingSyntaxError", u"Cannot format code with syntax errors."},
        {u"Hint", u"Hint"},
        {u"ImplementAbstracts", u"Implement abstracts"},
        {u"ImportAllCodeAction", u"Import all ..."},
        {u"PsrClassNameMissmatchTitle", u"Rename class '{0}' to '{1}'"},
        {u"PsrFileNameMissmatchTitle", u"Rename file '{0}' to '{1}'"},
        {u"PhpDocVarTypeHint", u"Expected type of the variable."},
        {u"RefactoringNonUserCodeRename", u"Cannot rename a built-in symbol."},
        {u"RefactoringNotSupported", u"Refactoring does not support this location."},
        {u"RefactoringSyntaxError", u"Refactoring cannot be completed. Please fix syntax errors first."},
        {u"RefactoringUnsafeChangeLabel", u"Unsafe refactoring"},
        {u"RefactoringUnsafeChangeDesc", u"This refactoring needs to be reviewed."},
        {u"RemoveCodeAction", u"Remove ..."},
        {u"Returns", u"Returns"},
        {u"SortUses", u"Sort Uses"},
        {u"UnncessaryFnError", u"The function '{0}' is declared but not used."},
    };
    // The first equal key wins, and the comparison is exact, so case matters: "Hint" is found,
    // "hint" is not.
    for (const auto& [name, text] : texts)
        if (name == key)
            return text;
    // The result is the caller's own view here, valid only as long as the caller's buffer, while a
    // table text lasts for the whole program.
    return key;
}

} // namespace quorvale::languageserver::utils
