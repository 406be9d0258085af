// Validation runs over snippets parsed at the newest level, with a visitor of
// any level, and their reports as short texts.
#pragma once

#include "flow/validation/BasePhpAnalysis.h"
#include "nodes/AstSourceUnit.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::nodes::validation::testing {

struct Validated {
    std::shared_ptr<nodes::AstSourceUnit> Unit;
    std::u16string Code;
    /// Parser diagnostics of the parse.
    std::vector<CommonError> Syntax;
    std::vector<CommonError> Errors;

    /// "code|arg,arg|marked text" for each report, in report order.
    std::vector<std::string> Texts() const;
    /// The reports of one code.
    std::vector<const CommonError*> OfCode(int32_t code) const;
    std::string Marked(const CommonError& error) const;
};

/// Parses `code` at `parseLevel` ("8.5" by default) and validates it with the
/// class of `level` ("base" for the plain base class).
Validated Validate(std::u16string code, std::string_view level, std::string_view parseLevel = "8.5");

} // namespace quorvale::php::nodes::validation::testing
