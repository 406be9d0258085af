// Validation runs over snippets parsed at the newest level, with a visitor of
// any level, and their reports as short texts.
#pragma once

#include "flow/validation/BasePhpAnalysis.h"
#include "nodes/AstSourceUnit.h"

#include <memory>
#include <optional>
#include <span>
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

/// A construct some language levels lack, in a snippet that holds it once.
struct LevelRow {
    const char* Code;
    const char* Construct;
    const char* Since;
    /// The level just below `Since` (the class that first reports it).
    const char* Before;
    /// The text the report marks.
    const char* Marked;
};

/// One row per construct the levels report, oldest first.
std::span<const LevelRow> LevelRows();

/// PHP's verdict on compiling one file.
struct CompileVerdict {
    /// OK, DEPRECATED, PARSE, COMPILE, OTHER or FATAL (the process ended).
    std::string Kind;
    int32_t Line = 0;
    std::string Message;
    bool Compiles() const { return Kind == "OK" || Kind == "DEPRECATED"; }
};

/// PHP's verdicts on compiling the snippets (tools/validation/compile_verdicts.php,
/// one process for the list, started again after a file whose fatal error
/// ends it) under `interpreter`, a command line.
std::vector<CompileVerdict> CompileVerdicts(const std::vector<std::string>& snippets, const std::string& interpreter,
                                            const std::string& folder);
/// The command for php-wasm's PHP "X.Y"; empty when the package or node is missing.
std::string PhpWasm(const std::string& version);

/// Parses `code` at `parseLevel` ("8.5" by default) and validates it with the
/// class of `level` ("base" for the plain base class).
Validated Validate(std::u16string code, std::string_view level, std::string_view parseLevel = "8.5");

/// A file of the corpus parsed and validated at `level`; none when it is no UTF-8 text.
std::optional<Validated> ValidateFile(const std::string& path, std::string_view level);

} // namespace quorvale::php::nodes::validation::testing
