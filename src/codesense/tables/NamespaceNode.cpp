/*
 * Makes a namespace node from a finished name or from the leading names of a list, and renders the
 * text once for `Name`.
 */
#include "codesense/tables/NamespaceNode.h"

#include "text/Exceptions.h"

#include <vector>

namespace quorvale::php::codesense::tables {

NamespaceNode::NamespaceNode(syntax::QualifiedName name)
    : name_(std::move(name)), text_(text::SharedString::Make(name_.ToString())) {}

namespace {

syntax::QualifiedName FromParts(std::span<const syntax::Name> names, int32_t count) {
    // Tested before the cast below: a count of -1 would turn into a huge unsigned number and be
    // reported as a range error.
    if (count < 1)
        throw ArgumentException("parts");
    if (static_cast<std::size_t>(count) > names.size())
        throw ArgumentOutOfRangeException("count");
    if (count == 1)
        return syntax::QualifiedName(names[0]);
    // For names A, B, C and a count of 2, the parts are {A} and the last name is B; C is ignored.
    std::vector<syntax::Name> parts(names.begin(), names.begin() + (count - 1));
    return syntax::QualifiedName(names[static_cast<std::size_t>(count - 1)], std::move(parts), false);
}

} // namespace

NamespaceNode::NamespaceNode(std::span<const syntax::Name> names, int32_t count)
    : NamespaceNode(FromParts(names, count)) {}

} // namespace quorvale::php::codesense::tables
