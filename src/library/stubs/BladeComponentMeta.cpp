/*
 * Compares two stored Blade components member by member, with the optional class name compared
 * part by part in helpers.
 */
#include "library/stubs/BladeComponentMeta.h"

namespace quorvale::php::library {

namespace {

// A null name and an empty one can show the same text, so the null state is compared as well.
bool SameName(const syntax::Name& a, const syntax::Name& b) {
    return a.Value().IsNull() == b.Value().IsNull() && a.View() == b.View();
}

bool SameClassName(const std::optional<syntax::QualifiedName>& a, const std::optional<syntax::QualifiedName>& b) {
    if (!a || !b)
        return !a && !b;
    // Comparing the sizes first lets the loop below index both lists with one counter.
    if (a->IsFullyQualifiedName() != b->IsFullyQualifiedName() || !SameName(a->Name(), b->Name()) ||
        a->Namespaces().size() != b->Namespaces().size())
        return false;
    for (std::size_t i = 0; i < a->Namespaces().size(); ++i)
        if (!SameName(a->Namespaces()[i], b->Namespaces()[i]))
            return false;
    return true;
}

} // namespace

bool operator==(const BladeComponentMeta& a, const BladeComponentMeta& b) {
    return a.Type == b.Type && a.Namespace == b.Namespace && a.RawName == b.RawName &&
           SameClassName(a.ClassName, b.ClassName) && a.Attributes == b.Attributes;
}

} // namespace quorvale::php::library
