// Process-wide interning of caret-grammar symbol names, so that a rule group
// is found by index instead of by string comparison.
#pragma once

#include "syntax/Tokens.h"

#include <cstdint>
#include <string_view>

namespace quorvale::php::codesense::parser {

/// One symbol name of a rule text, resolved once.
struct SymbolRef {
    /// Dense id: the same name (compared ordinally) always gets the same id.
    int32_t Id = -1;
    /// Longer than two characters and starting with "T_".
    bool Terminal = false;
    /// The token kind the name spells, or -1 when it names none ("T_SELF").
    int32_t Token = -1;
    /// Lives as long as the process.
    std::string_view Name;
};

class SymbolTable {
public:
    SymbolTable() = delete;
    /// Thread-safe; never forgets a name.
    static SymbolRef Intern(std::string_view name);
    /// The number of ids handed out so far.
    static int32_t Count() noexcept;
};

} // namespace quorvale::php::codesense::parser
