// A class name together with the type text written for it («Base<int>»).
#pragma once

#include "syntax/QualifiedName.h"
#include "types/TypeSpec.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorvale::php::nodes::typeref {

/// Equal when the names are equal (ignoring case) and the texts are equal
/// ignoring case.
class QualifiedNameSpec {
public:
    QualifiedNameSpec() noexcept = default;
    QualifiedNameSpec(syntax::QualifiedName name, TypeSpec spec) noexcept
        : name_(std::move(name)), spec_(std::move(spec)) {}

    const syntax::QualifiedName& QualifiedName() const noexcept { return name_; }
    const TypeSpec& Spec() const noexcept { return spec_; }

    /// The name has a simple name: an empty spec stands for "extends nothing".
    bool HasValue() const noexcept { return !name_.Name().Value().IsEmpty(); }

    /// For a spec written as the bare keyword parent: the parent's name, and
    /// the text with every whole word "parent" (separated by " ,<>|") written
    /// as the parent's fully qualified name. Any other spec comes back as it is.
    QualifiedNameSpec ReplaceParent(const syntax::QualifiedName& parentName) const;

    int32_t GetHashCode() const noexcept { return name_.GetHashCode() ^ spec_.GetHashCode(); }
    friend bool operator==(const QualifiedNameSpec& a, const QualifiedNameSpec& b) noexcept {
        return a.name_ == b.name_ && a.spec_ == b.spec_;
    }

private:
    syntax::QualifiedName name_;
    TypeSpec spec_;
};

} // namespace quorvale::php::nodes::typeref

template <>
struct std::hash<quorvale::php::nodes::typeref::QualifiedNameSpec> {
    std::size_t operator()(const quorvale::php::nodes::typeref::QualifiedNameSpec& spec) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(spec.GetHashCode()));
    }
};
