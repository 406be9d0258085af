// Where the lexer, the parser and the node factories report problems.
#pragma once

#include "syntax/ErrorInfo.h"

#include <initializer_list>
#include <span>
#include <string_view>

namespace quorvale::php::syntax {

/// Receives diagnostics: the place (`TSpan`, normally `Span`), the entry of a
/// diagnostic table and the arguments that fill the entry's placeholders. The
/// arguments are only valid during the call; a sink that keeps them copies them.
template <class TSpan>
class IErrorSink {
public:
    virtual ~IErrorSink() = default;

    virtual void Error(TSpan span, const ErrorInfo& info, std::span<const std::u16string_view> args) = 0;

    void Error(TSpan span, const ErrorInfo& info, std::initializer_list<std::u16string_view> args = {}) {
        Error(span, info, std::span<const std::u16string_view>(args.begin(), args.size()));
    }

protected:
    IErrorSink() = default;
    IErrorSink(const IErrorSink&) = default;
    IErrorSink& operator=(const IErrorSink&) = default;
};

} // namespace quorvale::php::syntax
