// A PHP name with its namespace parts.
#pragma once

#include "syntax/Alias.h"
#include "syntax/AliasKind.h"
#include "syntax/Name.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

class AliasTable;

/// Namespace parts (outermost first), a base name and a fully-qualified flag.
/// A namespace itself is a value with an empty base name (A\B: parts A and B).
/// Equality and hash compare the base name and every part ignoring case, but
/// not the flag: \A\b equals a\B.
///
/// The zero value (default constructed, no parts array) stands for no name.
/// The parts array is shared and never changes, so copies are cheap.
class QualifiedName {
public:
    using NameArray = std::shared_ptr<const std::vector<syntax::Name>>;

    QualifiedName() noexcept = default;
    /// A simple name: no parts, not fully qualified.
    explicit QualifiedName(syntax::Name name);
    /// A missing `namespaces` array fails with an argument-null error naming "namespaces".
    QualifiedName(syntax::Name name, NameArray namespaces, bool isFullyQualifiedName);
    QualifiedName(syntax::Name name, std::vector<syntax::Name> namespaces, bool isFullyQualifiedName);
    /// With `hasBaseName` the last text is the base name and the others are the
    /// parts; without it every text is a part and the base name is empty.
    QualifiedName(std::span<const std::u16string_view> names, bool hasBaseName, bool isFullyQualifiedName);

    /// The namespace parts; empty for a simple name and for the zero value.
    std::span<const syntax::Name> Namespaces() const noexcept {
        return namespaces_ ? std::span<const syntax::Name>(*namespaces_) : std::span<const syntax::Name>();
    }
    const NameArray& NamespacesArray() const noexcept { return namespaces_; }
    bool IsFullyQualifiedName() const noexcept { return isFullyQualifiedName_; }
    /// The base name.
    const syntax::Name& Name() const noexcept { return name_; }

    /// Trims white space, takes a leading "\" as fully qualified, splits at
    /// "\" (empty segments are skipped). Any text gives a name.
    static QualifiedName Parse(std::u16string_view text, bool fullyQualified);

    /// Resolves a name written in a file through the use aliases and the
    /// current namespace. True when an alias or the namespace applied; a fully
    /// qualified name comes back unchanged and global code marks the name fully
    /// qualified, both with false.
    static bool TryTranslateAlias(const QualifiedName& name, AliasKind kind, const AliasTable* aliases,
                                  const std::optional<QualifiedName>& currentNamespace, QualifiedName& result);

    /// This value when the flag already equals `flag`, else a copy with it set.
    QualifiedName WithFullyQualified(bool flag) const;

    /// Parts and base name joined by "\", without a leading "\".
    std::u16string ToString() const;
    /// `ToString()` followed, when `member` is given, by "->" (instance) or
    /// "::" and the member's text.
    std::u16string ToString(const syntax::Name* member, bool instance) const;
    /// The parts alone joined by "\".
    std::u16string NamespacePhpName() const;

    int32_t GetHashCode() const noexcept;
    friend bool operator==(const QualifiedName& a, const QualifiedName& b) noexcept;

    /// No namespace parts (also for the zero value).
    bool IsSimpleName() const noexcept { return !namespaces_ || namespaces_->empty(); }
    /// int, float, string, bool, array, callable, void, iterable, object, mixed, never.
    bool IsPrimitiveTypeName() const noexcept;
    bool IsParentClassName() const noexcept;
    bool IsSelfClassName() const noexcept;
    bool IsStaticClassName() const noexcept;
    bool IsAutoloadName() const noexcept;
    bool IsReservedClassName() const noexcept;
    /// With or without the "Attribute" suffix.
    bool IsAppStaticAttributeName() const noexcept;
    bool IsExportAttributeName() const noexcept;
    bool IsDllImportAttributeName() const noexcept;
    bool IsOutAttributeName() const noexcept;

    // Simple, not fully qualified constants, built once on first use.
    static const QualifiedName& Assert();
    static const QualifiedName& Error();
    static const QualifiedName& Lambda();
    static const QualifiedName& Null();
    static const QualifiedName& True();
    static const QualifiedName& False();
    static const QualifiedName& Array();
    static const QualifiedName& Object();
    static const QualifiedName& Mixed();
    static const QualifiedName& Never();
    static const QualifiedName& Int();
    static const QualifiedName& Integer();
    static const QualifiedName& Int64();
    static const QualifiedName& String();
    static const QualifiedName& Boolean();
    static const QualifiedName& Bool();
    static const QualifiedName& Double();
    static const QualifiedName& Float();
    static const QualifiedName& Resource();
    static const QualifiedName& Callable();
    static const QualifiedName& Void();
    static const QualifiedName& Iterable();

private:
    NameArray namespaces_;
    // The flag sits in the base name's tail padding: a name is then 32 bytes
    // instead of 40, and trees hold many of them.
    [[no_unique_address]] syntax::Name name_;
    bool isFullyQualifiedName_ = false;
};

} // namespace quorvale::php::syntax

template <>
struct std::hash<quorvale::php::syntax::QualifiedName> {
    std::size_t operator()(const quorvale::php::syntax::QualifiedName& n) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(n.GetHashCode()));
    }
};
