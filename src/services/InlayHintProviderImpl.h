// The editor's inlay hints of a file: the code-sense resolver's hints turned
// into protocol hints at positions of the source document, for the range the
// editor asked for.
#pragma once

#include "codesense/inlayhints/InlayHintsResolver.h"
#include "protocol/InlayHint.h"
#include "protocol/Range.h"
#include "syntax/LanguageFeatures.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::languageserver::services {

class InlayHintProviderImpl {
public:
    /// The resolver analyses routines on demand over their project's tables,
    /// with the built-in library for function lookup.
    InlayHintProviderImpl();

    /// The hints of `file` over `span` (offsets of the file's text), placed
    /// through `textMapping` in the source document and kept when inside
    /// `range` (start included, end not). `options` is the flag word of the
    /// settings; a manual page gets no function return types. With
    /// `insertOnDoubleClick` a hint that may be inserted carries the edit
    /// inserting its label. A stop fails with `OperationCanceledException`.
    std::vector<protocol::InlayHint> GetInlayHints(const php::nodes::GlobalCodeNode& file, php::syntax::Span span,
                                                   const projection::ITextProjection& textMapping,
                                                   const protocol::Range& range, int32_t options,
                                                   std::stop_token stop = {}, bool insertOnDoubleClick = false) const;

    /// Whether a hint of `hintKind` may be inserted into `file`: never a
    /// by-reference mark, an assigned value or a trace; a parameter name
    /// (a named argument) only from PHP 8.0 on or at an unknown version.
    static bool AllowInsert(int32_t hintKind, const php::nodes::GlobalCodeNode& file);

    /// Whether the label of a type hint, inserted, is code: its type must
    /// parse as a native type at `features` in the place the hint stands
    /// for (a doc type such as "int[]" or "list<int>" does not). Labels of
    /// other kinds pass.
    static bool IsInsertableLabel(int32_t hintKind, std::u16string_view label, php::syntax::LanguageFeatures features);

    /// The protocol kind of a hint kind: a type for 1 and 64, a parameter for
    /// 4, 8 and 16, none for the others.
    static std::optional<protocol::InlayHintKind> GetKind(int32_t hintKind) noexcept;

    const php::codesense::inlayhints::InlayHintsResolver& Resolver() const noexcept { return resolver_; }

private:
    php::codesense::inlayhints::InlayHintsResolver resolver_;
};

} // namespace quorvale::languageserver::services
