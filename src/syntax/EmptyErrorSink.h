// An error sink that discards every report.
#pragma once

#include "syntax/IErrorSink.h"

namespace quorvale::php::syntax {

template <class TSpan>
class EmptyErrorSink final : public IErrorSink<TSpan> {
public:
    using IErrorSink<TSpan>::Error;

    void Error(TSpan, const ErrorInfo&, std::span<const std::u16string_view>) override {}
};

} // namespace quorvale::php::syntax
