// The diagnostic pass over many files for the corpus oracles and the
// benchmark: each routine analysed with the checks on its own, so a routine
// another file's call already typed on demand (without checks) still gets
// its diagnostics.
#pragma once

#include "DeclarationOracleSupport.h"
#include "FlowOracleSupport.h"

#include "types/errors/CommonError.h"
#include "types/errors/IErrorsHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

/// Every routine of the unit (`EveryRoutine` order) analysed with the checks
/// over `tables` under `flags`, a second pass where the first asks for one;
/// the diagnostics each routine's completed walk reported, in that order.
std::vector<errors::CommonError> CheckEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                                                   const std::shared_ptr<const nodes::tables::ITables>& tables,
                                                   int32_t flags = 43, ExpressionFigures* figures = nullptr);

/// The same walk, each routine's report handed to `handler`.
void CheckEveryRoutine(const std::shared_ptr<nodes::AstSourceUnit>& unit,
                       const std::shared_ptr<const nodes::tables::ITables>& tables, int32_t flags,
                       errors::IErrorsHandler& handler, ExpressionFigures* figures = nullptr);

/// "PHP1412".
std::string CodeOf(const errors::CommonError& error);

/// The lines of `text` with something other than white space.
std::size_t NonBlankLines(std::u16string_view text);

} // namespace quorvale::php::controlflow::analysis::testing
