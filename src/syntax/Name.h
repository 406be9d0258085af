// A simple PHP name: a function, class, method, constant or namespace part.
#pragma once

#include "text/SharedString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

/// PHP compares these names without regard to letter case: two names are equal
/// when their texts are equal after mapping every UTF-16 code unit to its simple
/// upper-case form (culture-free). The hash agrees with that equality, is
/// computed once, and is compared before any text.
///
/// The zero value (default constructed) has no text and equals only itself.
class Name {
public:
    Name() noexcept = default;
    /// A missing `value` fails with an argument-null error naming "value".
    explicit Name(text::SharedString value);
    /// Copies the text; common literals are shared instead.
    explicit Name(std::u16string_view value);

    const text::SharedString& Value() const noexcept { return value_; }
    std::u16string_view View() const noexcept { return value_.View(); }
    int32_t GetHashCode() const noexcept { return hashCode_; }

    friend bool operator==(const Name& a, const Name& b) noexcept;
    /// Equal texts ignoring case.
    friend bool operator==(const Name& a, std::u16string_view b) noexcept;

    /// The case-insensitive hash of any text, as a `Name` of it would carry.
    static int32_t HashIgnoringCase(std::u16string_view text) noexcept;

    // Constants, built once on first use.
    static const std::shared_ptr<const std::vector<Name>>& EmptyNames();
    static const Name& EmptyBaseName();
    static const Name& SelfClassName();
    static const Name& StaticClassName();
    static const Name& ParentClassName();
    static const Name& AutoloadName();
    static const Name& CloneFunctionName();
    static const Name& CtorMethodName();
    static const Name& InvokeMethodName();
    static const Name& AppStaticName();
    static const Name& AppStaticAttributeName();
    static const Name& ExportName();
    static const Name& ExportAttributeName();
    static const Name& DllImportAttributeName();
    static const Name& DllImportName();
    static const Name& OutAttributeName();
    static const Name& OutName();
    static const Name& DeclareFunctionName();
    static const Name& LambdaFunctionName();
    static const Name& ClosureFunctionName();
    static const Name& AnonymousClassName();

    /// The magic method names, matched in any letter case.
    class SpecialMethodNames {
    public:
        static const Name& Construct();
        static const Name& Destruct();
        static const Name& Clone();
        static const Name& Tostring();
        static const Name& Sleep();
        static const Name& Wakeup();
        static const Name& Get();
        static const Name& Set();
        static const Name& Call();
        static const Name& Invoke();
        static const Name& CallStatic();
        static const Name& Unset();
        static const Name& Isset();
        static const Name& Serialize();
        static const Name& Unserialize();
        /// The stored constant equal to `name` (ignoring case), or null. A
        /// declaration whose text is exactly the stored one uses the constant
        /// so that the text is shared.
        static const Name* Find(const Name& name);
    };

    bool IsConstructName() const noexcept;
    bool IsDestructName() const noexcept;
    bool IsCloneName() const noexcept;
    bool IsToStringName() const noexcept;
    bool IsCallName() const noexcept;
    bool IsCallStaticName() const noexcept;
    bool IsSelfClassName() const noexcept;
    bool IsStaticClassName() const noexcept;
    bool IsParentClassName() const noexcept;
    /// "parent", "self" or "static".
    bool IsReservedClassName() const noexcept;
    /// The text starts with "class@anonymous" (case-sensitive).
    bool IsGenerated() const noexcept;

private:
    text::SharedString value_;
    int32_t hashCode_ = 0;
};

} // namespace quorvale::php::syntax

template <>
struct std::hash<quorvale::php::syntax::Name> {
    std::size_t operator()(const quorvale::php::syntax::Name& n) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(n.GetHashCode()));
    }
};
