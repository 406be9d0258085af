// The analysis diagnostics that the node factory and the control-flow
// builder report (the rest of the analysis table joins them with the flow
// analysis).
#pragma once

#include "text/Span.h"
#include "types/errors/CommonError.h"
#include "types/errors/ErrorInfo.h"

#include <memory>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow::analysis::errors {

/// A table entry: its message format is fixed text.
class AnalysisErrorInfo final : public ErrorInfo {
public:
    AnalysisErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category, std::u16string formatString)
        : ErrorInfo(code, std::move(key), severity, category), formatString_(std::move(formatString)) {}
    std::u16string_view FormatString() const override { return formatString_; }

private:
    std::u16string formatString_;
};

/// One shared definition per diagnostic, made on first use.
class Err {
public:
    Err() = delete;
    using Entry = std::shared_ptr<const ErrorInfo>;

    static const Entry& MethodMustReturnString();
    static const Entry& MethodMustNotReturnValue();
    static const Entry& AbstractMethodInNonabstractClassError();
    static const Entry& MustNotDeclareReturnType();
    static const Entry& MustTakeExactlyArgs();
    static const Entry& UnsupportedPropertyType();
    static const Entry& CtorPropertyInAbstractMember();
    static const Entry& CtorPropertyNotConstructor();
    static const Entry& CtorPropertyVariadic();
    static const Entry& ReadOnlyPropertyMustHaveType();
    static const Entry& FieldRedeclared();
    static const Entry& BreakWrongContext();
    static const Entry& InterfaceProperty();
    static const Entry& EnumCaseRedeclared();
    static const Entry& DeprecatedConstruct();
    static const Entry& Php4CtorDeprecated();
    static const Entry& UnusedUse();
    static const Entry& UnnecessarySymbol();

    /// The deprecated-construct diagnostic: "{kind} '{name}' is deprecated
    /// since PHP {version}".
    static CommonError CreateDeprecatedConstruct(syntax::Span span, std::u16string_view kind, std::u16string_view name,
                                                 std::u16string_view version);
};

} // namespace quorvale::php::controlflow::analysis::errors
