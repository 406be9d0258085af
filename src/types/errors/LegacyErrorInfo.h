// A parser diagnostic entry seen as a published diagnostic definition, so that
// syntax and declaration errors travel like any other diagnostic.
#pragma once

#include "syntax/ErrorInfo.h"
#include "types/errors/ErrorInfo.h"

#include <memory>

namespace quorvale::php::controlflow::analysis::errors {

class LegacyErrorInfo final : public ErrorInfo {
public:
    /// The one wrapper of a parser entry (made on first request, kept for the
    /// process): code = the entry's number, 2014 for the syntax-error entry;
    /// key = that code's text; severity mapped by `FromLegacy`; category 0.
    static std::shared_ptr<const LegacyErrorInfo> Get(const syntax::ErrorInfo& entry);

    /// Parser severity to diagnostic severity: 1 gives 1; 2 and 4 give 2; 3
    /// gives 3; every other value gives 0.
    static int32_t FromLegacy(int32_t parserSeverity) noexcept;

    const syntax::ErrorInfo& Entry() const noexcept { return *entry_; }
    /// The parser's text of the entry ("Syntax error: {0}" for a syntax error).
    std::u16string_view FormatString() const override { return entry_->Text(); }

    LegacyErrorInfo(const syntax::ErrorInfo& entry, int32_t code);

private:
    const syntax::ErrorInfo* entry_;
};

} // namespace quorvale::php::controlflow::analysis::errors
