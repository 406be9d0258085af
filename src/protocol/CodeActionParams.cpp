/*
 * Decides whether two code action requests ask for the same thing. The params compare range and
 * document first, then pass the context to CodeActionContext::Equals, where a null pointer stands
 * for a missing one.
 */
#include "protocol/CodeActionParams.h"

#include "text/ArrayUtils.h"

namespace quorvale::languageserver::protocol {

namespace {

// Null for an empty optional, else a pointer into it, valid while the optional keeps its value.
template <class T>
const T* Pointer(const std::optional<T>& value) {
    return value ? &*value : nullptr;
}

} // namespace

bool CodeActionContext::Equals(const CodeActionContext* other) const {
    if (other == this)
        return true;
    if (!other)
        return false;
    using php::syntax::ArrayUtils;
    return ArrayUtils::Equals(Pointer(only), Pointer(other->only)) &&
           ArrayUtils::Equals(Pointer(diagnostics), Pointer(other->diagnostics));
}

bool CodeActionParams::Equals(const CodeActionParams& other) const {
    if (!(range == other.range) || !(textDocument == other.textDocument))
        return false;
    if (!context)
        return !other.context; // only the same (missing) context
    return context->Equals(Pointer(other.context));
}

} // namespace quorvale::languageserver::protocol
