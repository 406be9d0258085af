/*
 * Builds a diagnostic, hands out its message arguments, formats its text and tells whether two
 * reports are the same. The argument constructors delegate to the one that checks the definition,
 * so the methods here read `info_` without a null test. A lone argument lives in its own string
 * and several live in a vector; `Args` hides that difference from `ToString`.
 */
#include "types/errors/CommonError.h"

#include "syntax/Strings.h"
#include "text/Exceptions.h"

#include <array>
#include <string_view>

namespace quorvale::php::controlflow::analysis::errors {

CommonError::CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span)
    : info_(std::move(info)), span_(span) {
    if (!info_)
        throw ArgumentNullException("info");
    // Read after the null check; a member initialiser would dereference a missing definition
    // first.
    severity_ = info_->Severity();
}

CommonError::CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::u16string arg)
    : CommonError(std::move(info), span) {
    single_ = std::move(arg);
    hasSingle_ = true;
}

CommonError::CommonError(std::shared_ptr<const ErrorInfo> info, syntax::Span span, std::vector<std::u16string> args)
    : CommonError(std::move(info), span) {
    if (args.size() == 1) {
        single_ = std::move(args.front());
        hasSingle_ = true;
    } else if (args.size() > 1) {
        args_ = std::move(args);
    }
}

std::span<const std::u16string> CommonError::Args() const noexcept {
    // A flag, not an emptiness test, since one empty string is still an argument. The span points
    // into this object and must not outlive it.
    if (hasSingle_)
        return std::span<const std::u16string>(&single_, 1);
    return args_;
}

std::u16string CommonError::ToString() const {
    std::u16string_view format = info_->FormatString();
    std::span<const std::u16string> args = Args();
    if (args.empty())
        return std::u16string(format);
    // Views on the stack for the usual handful of arguments.
    constexpr std::size_t inlineCount = 8;
    std::array<std::u16string_view, inlineCount> inlineViews;
    // Declared outside the branch because `views` points into it until the format call.
    std::vector<std::u16string_view> moreViews;
    std::span<std::u16string_view> views;
    if (args.size() <= inlineCount) {
        views = std::span<std::u16string_view>(inlineViews.data(), args.size());
    } else {
        moreViews.resize(args.size());
        views = moreViews;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        views[i] = args[i];
    return syntax::Strings::Format(format, views);
}

bool CommonError::Equals(const CommonError* other) const noexcept {
    if (!other || info_->Code() != other->info_->Code())
        return false;
    // Widened: spans near the end of the range must not wrap.
    int64_t end = int64_t(span_.Start()) + span_.Length();
    int64_t otherEnd = int64_t(other->span_.Start()) + other->span_.Length();
    // `>=` lets touching spans match: with the same code, a span from 10 to 15 equals one starting
    // at 15 but not one starting at 16.
    return end >= other->span_.Start() && otherEnd >= span_.Start();
}

} // namespace quorvale::php::controlflow::analysis::errors
