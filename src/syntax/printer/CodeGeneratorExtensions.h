// Entry points of the code printer.
#pragma once

#include "syntax/NamingContext.h"
#include "syntax/ast/Declarations.h"

#include "syntax/IDocEntry.h"

#include <functional>
#include <span>
#include <string>

namespace quorvale::php::syntax::printer {

struct CodeGeneratorExtensions {
    /// The PHP text of one element; names are shortened through `naming` when
    /// it is given. A null element is an argument-null error naming "element".
    static std::u16string GenerateCode(ast::LangElement* element, const NamingContext* naming = nullptr);
    /// Which doc entries are "@use" tags; the tag classes belong to the PHPDoc
    /// layer, which passes its own test.
    using DocEntryFilter = std::function<bool(const php::ast::docblock::IDocEntry&)>;

    /// Trait uses separated by line breaks, each preceded by a doc comment of
    /// its "@use" tags when it has any. Without a filter no doc lines are
    /// written; names are shortened through `naming` when it is given.
    static std::u16string GenerateCode(std::span<ast::TraitsUse* const> traitUses, const DocEntryFilter& isUseTag = {},
                                       const NamingContext* naming = nullptr);
};

} // namespace quorvale::php::syntax::printer
