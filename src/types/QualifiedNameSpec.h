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
    QualifiedNameSpec(syntax::QualifiedName name, TypeSpec written) noexcept
        : name_(std::move(name)), written_(std::move(written)) {}

    const syntax::QualifiedName& QualifiedName() const noexcept { return name_; }
    const TypeSpec& Written() const noexcept { return written_; }

    /// The name has a simple name: an empty written type stands for "extends nothing".
    bool HasValue() const noexcept { return !name_.Name().Value().IsEmpty(); }

    /// For a type written as the bare keyword parent: the parent's name, and
    /// the text with every whole word "parent" (separated by " ,<>|") written
    /// as the parent's fully qualified name. Any other written type comes back as it is.
    QualifiedNameSpec ReplaceParent(const syntax::QualifiedName& parentName) const;

    int32_t GetHashCode() const noexcept { return name_.GetHashCode() ^ written_.GetHashCode(); }
    friend bool operator==(const QualifiedNameSpec& a, const QualifiedNameSpec& b) noexcept {
        return a.name_ == b.name_ && a.written_ == b.written_;
    }

private:
    syntax::QualifiedName name_;
    TypeSpec written_;
};

} // namespace quorvale::php::nodes::typeref

template <>
struct std::hash<quorvale::php::nodes::typeref::QualifiedNameSpec> {
    std::size_t operator()(const quorvale::php::nodes::typeref::QualifiedNameSpec& nameSpec) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(nameSpec.GetHashCode()));
    }
};
