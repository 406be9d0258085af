/*
 * Hashes and compares type texts without regard to case, so texts that compare equal also need
 * equal hashes.
 */
#include "types/TypeSpec.h"

#include "syntax/Name.h"
#include "text/Unicode.h"

namespace quorvale::php::nodes::typeref {

int32_t TypeSpec::GetHashCode() const noexcept {
    return syntax::Name::HashIgnoringCase(Text());
}

bool operator==(const TypeSpec& a, const TypeSpec& b) noexcept {
    return text::EqualsIgnoreCase(a.Text(), b.Text());
}

} // namespace quorvale::php::nodes::typeref
