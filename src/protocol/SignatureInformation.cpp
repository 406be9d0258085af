/*
 * Implements equality and hashing for signatures and their parameters. The hashes use a subset of
 * what equality compares, so equal values hash alike while unequal ones may collide.
 */
#include "protocol/SignatureInformation.h"

#include "text/ArrayUtils.h"

#include <functional>

namespace quorvale::languageserver::protocol {

namespace {

std::size_t HashOf(const std::optional<std::u16string>& text) noexcept {
    // Missing text hashes to 0, though equality still tells it from empty text.
    return text ? std::hash<std::u16string>()(*text) : 0;
}

std::size_t Combine(std::size_t a, std::size_t b) noexcept {
    // The mix depends on order: Combine(0, 1) gives 0x9e3779ba, Combine(1, 0) gives 0x9e3779f8.
    return a ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
}

const std::optional<std::u16string>& DocumentationText(const std::optional<MarkupContent>& documentation) noexcept {
    // Static, because the function returns a reference that must outlive the call.
    static const std::optional<std::u16string> kMissing;
    return documentation ? documentation->Value : kMissing;
}

} // namespace

bool ParameterInformation::Equals(const ParameterInformation& other) const noexcept {
    return Label == other.Label && DocumentationText(Documentation) == DocumentationText(other.Documentation);
}

std::size_t ParameterInformation::Hash() const noexcept {
    // The documentation's kind takes no part in equality, so it takes none
    // here either: equal parameters must hash alike.
    return Combine(HashOf(Label), HashOf(DocumentationText(Documentation)));
}

bool SignatureInformation::Equals(const SignatureInformation& other) const noexcept {
    return Label == other.Label && Documentation == other.Documentation &&
           php::syntax::ArrayUtils::Equals(Parameters ? &*Parameters : nullptr,
                                           other.Parameters ? &*other.Parameters : nullptr);
}

std::size_t SignatureInformation::Hash() const noexcept {
    // Parameters are left out, so overloads differing only there share a hash and are told apart
    // by Equals.
    return Combine(HashOf(Label), HashOf(Documentation));
}

} // namespace quorvale::languageserver::protocol
