/*
 * Maps primitive type codes to flags, shared instances and PHP names. Shared instances are built
 * together on first use and then handed out by reference, so callers asking for the same code get
 * the same object. Names cover one code more than the instances do: never has a name but no shared
 * instance.
 */
#include "types/PrimitiveTypeRef.h"

#include "text/Exceptions.h"

#include <array>

namespace quorvale::php::controlflow::typeref {

uint8_t PrimitiveTypeRef::FlagsOf(PhpTypeCode code) noexcept {
    // The primitive flag is set for every code; object, array and callable each add one flag of
    // their own.
    uint8_t flags = PrimitiveFlag;
    if (code == PhpTypeCode::Object)
        flags |= ObjectFlag;
    else if (code == PhpTypeCode::Array)
        flags |= ArrayFlag;
    else if (code == PhpTypeCode::Callable)
        flags |= LambdaFlag;
    return flags;
}

PrimitiveTypeRef::PrimitiveTypeRef(PhpTypeCode code) : ITypeRef(TypeRefKind::Primitive, FlagsOf(code), code) {}

const std::shared_ptr<const PrimitiveTypeRef>& PrimitiveTypeRef::Shared(PhpTypeCode code) {
    // A function-local static is initialised once even when several threads arrive together, and
    // the references returned stay valid while the process runs normally.
    static const std::array<std::shared_ptr<const PrimitiveTypeRef>, 10> shared = [] {
        std::array<std::shared_ptr<const PrimitiveTypeRef>, 10> a;
        // Slot i holds code i + 1, so code 1 sits in slot 0 and code 10 in slot 9.
        for (int i = 0; i < 10; ++i)
            a[static_cast<size_t>(i)] = std::make_shared<PrimitiveTypeRef>(static_cast<PhpTypeCode>(i + 1));
        return a;
    }();
    const int i = static_cast<int>(code);
    // The range must be checked before indexing, since code 0 would turn into slot -1.
    if (i < 1 || i > 10)
        throw ArgumentException("code");
    return shared[static_cast<size_t>(i - 1)];
}

const syntax::QualifiedName& PrimitiveTypeRef::NameOf(PhpTypeCode code) {
    switch (code) {
    case PhpTypeCode::Null:
        return syntax::QualifiedName::Null();
    case PhpTypeCode::Bool:
        return syntax::QualifiedName::Bool();
    case PhpTypeCode::Int:
        return syntax::QualifiedName::Int();
    case PhpTypeCode::Float:
        return syntax::QualifiedName::Float();
    case PhpTypeCode::String:
        return syntax::QualifiedName::String();
    case PhpTypeCode::Array:
        return syntax::QualifiedName::Array();
    case PhpTypeCode::Object:
        return syntax::QualifiedName::Object();
    case PhpTypeCode::Resource:
        return syntax::QualifiedName::Resource();
    case PhpTypeCode::Callable:
        return syntax::QualifiedName::Callable();
    case PhpTypeCode::Mixed:
        return syntax::QualifiedName::Mixed();
    case PhpTypeCode::Never:
        return syntax::QualifiedName::Never();
    default:
        throw ArgumentException("code", "Unknown type code.");
    }
}

} // namespace quorvale::php::controlflow::typeref
