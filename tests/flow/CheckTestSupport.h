// Runs the diagnostic pass over the routines of a file the way the project's
// analysis does, and writes the diagnostics as comparable lines.
#pragma once

#include "FlowTestSupport.h"

#include "flow/ErrorAnalysisSettings.h"
#include "types/errors/CommonError.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

/// Every routine of the unit analysed with the checks over `tables`, in the
/// project's pass order: functions, then each type's constructor and its
/// other methods and hooks, then global code; second passes where a first
/// asked for one; closures last. The stored diagnostics in that order.
std::vector<errors::CommonError> CheckUnit(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                                           const std::shared_ptr<const nodes::tables::ITables>& tables,
                                           int32_t flags = 43);

/// One diagnostic as "PHP0405 2 3:10-3:11 'f': not all code paths return a
/// value": code, severity, 1-based line:column of start and end in `code`,
/// message. An invalid span is written "-".
std::string Describe(const errors::CommonError& error, std::u16string_view code);
std::vector<std::string> Describe(const std::vector<errors::CommonError>& errors, std::u16string_view code);

/// The diagnostics of `code` added as the file `path` of a fresh project
/// that references the built-in library, described.
std::vector<std::string> CheckCode(std::u16string code, int32_t flags = 43, std::u16string path = u"/test/check.php");

/// Only the lines of `lines` whose code is one of `codes` ("PHP0405").
std::vector<std::string> WithCodes(const std::vector<std::string>& lines, const std::vector<std::string>& codes);

} // namespace quorvale::php::controlflow::analysis::testing
