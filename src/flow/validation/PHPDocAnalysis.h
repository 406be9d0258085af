// The checks of one PHPDoc comment: misspelt tags, type names that are
// unknown, invalid where they stand or mean another class inside a namespace,
// `@extends`/`@implements` that disagree with the class, "require" tags out
// of place, and tags that lack a variable or a type.
#pragma once

#include "types/errors/CommonError.h"
#include "types/errors/ErrorInfo.h"
#include "types/errors/ICommonErrorSink.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}

namespace quorvale::php::syntax {
class PHPDocBlock;
}

namespace quorvale::php::nodes::validation {

/// A row of the PHPDoc table: its formats come from the semantic model's
/// text table, not the analysis's.
class PhpDocErrorInfo final : public controlflow::analysis::errors::ErrorInfo {
public:
    PhpDocErrorInfo(int32_t code, std::u16string key, int32_t severity, int32_t category, std::u16string_view codeText)
        : ErrorInfo(code, std::move(key), severity, category, codeText) {}
    const ResourceTable* FormatStringResourceManager() const override;
};

/// The table, made once on first use, in table order.
class PhpDocErrors {
public:
    PhpDocErrors() = delete;
    using Entry = std::shared_ptr<const controlflow::analysis::errors::ErrorInfo>;

    static std::span<const Entry> All();
    /// The row of a code from 6501 to 6512; a code outside is an
    /// argument-out-of-range error naming "code".
    static const Entry& Get(int32_t code);

    static const Entry& TagUseInsteadTypo() { return Get(6501); }
    static const Entry& TagUseInsteadType() { return Get(6502); }
    static const Entry& TagUseInsteadPlural() { return Get(6503); }
    static const Entry& TypeSuggestion() { return Get(6504); }
    static const Entry& InvalidTypeUsed() { return Get(6505); }
    static const Entry& NotFullyQualifiedTypeName() { return Get(6506); }
    static const Entry& MissingVariableName() { return Get(6507); }
    static const Entry& UnknownParameterName() { return Get(6508); }
    static const Entry& InvalidExtendsImplementsType() { return Get(6509); }
    static const Entry& SuggestTagInstead() { return Get(6510); }
    static const Entry& InvalidRequireExtendsImplementsContext() { return Get(6511); }
    static const Entry& MissingTypeName() { return Get(6512); }
};

class PHPDocAnalysis {
public:
    PHPDocAnalysis() = delete;
    using CommonError = controlflow::analysis::errors::CommonError;

    /// Checks every entry of `block`, which belongs to the element that
    /// contains it; reports go to `errors`. `reportUnknown`: type names that
    /// resolve to no class are reported.
    static void AnalysePHPDoc(controlflow::ClassRefGraph& graph, const syntax::PHPDocBlock& block,
                              controlflow::analysis::helpers::ICommonErrorSink& errors, bool reportUnknown);

    /// The row and the suggested tag for an unknown tag name ("@" first):
    /// a known misspelling, a type keyword used as a tag, or a known tag
    /// with an "s" too many or too few; null when none applies.
    static const PhpDocErrors::Entry* GetTypoSuggestion(std::u16string_view name, std::u16string& suggestion);
};

} // namespace quorvale::php::nodes::validation
