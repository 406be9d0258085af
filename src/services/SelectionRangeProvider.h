// Selection ranges: the chain of ever larger syntax regions around a
// position, innermost first, as the editor's "expand selection" walks it.
#pragma once

#include "protocol/Position.h"
#include "protocol/SelectionRange.h"
#include "protocol/custom/PhpArtifact.h"
#include "services/ProtocolSpanUtils.h"
#include "text/ILineBreaks.h"

#include <cstdint>
#include <memory>
#include <span>

namespace quorvale::php::syntax::ast {
class GlobalCode;
class LangElement;
} // namespace quorvale::php::syntax::ast

namespace quorvale::languageserver::utils {

class SelectionRangeProvider {
public:
    SelectionRangeProvider() = delete;

    using SelectionRange = php::languageserver::protocol::SelectionRange;
    using PhpArtifact = php::languageserver::protocol::custom::PhpArtifact;

    /// The chain at a position of the document: none outside every PHP
    /// region (the artifacts, in document order) and where no element is
    /// selectable; a template's offsets go through its projection and its
    /// ranges come back. A parent that does not hold its child strictly is
    /// left out, so the chain always nests.
    static std::shared_ptr<SelectionRange> Resolve(const SourceUnitView& unit, const php::syntax::ILineBreaks& source,
                                                   std::span<const PhpArtifact> artifacts, protocol::Position position);

    /// The chain of the smallest selectable element holding the offset of the
    /// unit's text, ranges over that text; none without one.
    static std::shared_ptr<SelectionRange> ResolveAt(php::syntax::ast::GlobalCode& root,
                                                     const php::syntax::ILineBreaks& lines, int32_t offset);
    /// Statements, routines, members, arrays, matches and their arms, doc
    /// blocks, switch items, interpolated strings, conditionals, parameters
    /// and type references; never a namespace or an element without a span.
    static bool IsAllowedSelection(const php::syntax::ast::LangElement* element);
    /// The element's range and those of its containers, innermost first; a
    /// parameter adds its list, a documented element its doc comment.
    static std::shared_ptr<SelectionRange> CreateSelectionRange(const php::syntax::ILineBreaks& lines,
                                                                const php::syntax::ast::LangElement* element);
};

} // namespace quorvale::languageserver::utils
