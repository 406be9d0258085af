// Small builders for tests over type tables.
#pragma once

#include "syntax/QualifiedName.h"
#include "text/Utf.h"
#include "types/ArrayTypeRefWithKeys.h"
#include "types/EmptyStringTypeRef.h"
#include "types/GenericClassTypeRef.h"
#include "types/LambdaTypeRef.h"
#include "types/PrimitiveTypeRef.h"
#include "types/StringTypeRef.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeRefContext.h"

#include <memory>
#include <string>
#include <vector>

namespace typeref_test {

using namespace quorvale::php::controlflow::typeref;
using quorvale::php::syntax::QualifiedName;

inline QualifiedName Name(std::u16string_view text) {
    return QualifiedName::Parse(text, false);
}

// The mask has no subclasses flag, so it stands for exactly this class. If the table already holds
// a generic entry of the class, the result may be that entry's mask.
inline TypeRefMask Class(TypeRefContext& t, std::u16string_view name) {
    return t.GetTypeMask(t.CreateClassTypeRef(Name(name)));
}

inline TypeRefMask Generic(TypeRefContext& t, std::u16string_view name, std::vector<TypeRefMask> arguments) {
    return t.GetTypeMask(std::make_shared<GenericClassTypeRef>(Name(name), std::move(arguments)));
}

inline TypeRefMask Shape(TypeRefContext& t, std::vector<TypeRefItem> items) {
    TypeRefMask element;
    // The element type is the union of the item values: `{id: int, name: string}` gives
    // int|string. It has to be collected before `items` is moved into the entry.
    for (const TypeRefItem& item : items)
        element |= item.Value;
    return t.GetTypeMask(std::make_shared<ArrayTypeRefWithKeys>(element, std::move(items)));
}

inline TypeRefMask ObjectShape(TypeRefContext& t, std::vector<TypeRefItem> items) {
    return t.GetTypeMask(std::make_shared<StructuredObjectTypeRef>(std::move(items)));
}

inline TypeRefMask Template(TypeRefContext& t, std::u16string_view name, TypeRefMask bound = TypeRefMask::Mixed()) {
    // The namespace is spelled out because a plain `Name` would find the helper above.
    return t.GetTypeMask(std::make_shared<TemplateArgumentTypeRef>(quorvale::php::syntax::Name(name), bound));
}

// Leaving `thisType` at mixed means that no `$this` is shown in the signature.
inline TypeRefMask Lambda(TypeRefContext& t, std::vector<LambdaTypeRef::ParameterEntry> parameters,
                          TypeRefMask returnType, TypeRefMask thisType = TypeRefMask::Mixed()) {
    return t.GetTypeMask(LambdaTypeRef::Create(&t, returnType, thisType, parameters));
}

// GoogleTest messages are narrow streams, so UTF-16 labels have to be converted before they are
// written.
inline std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

} // namespace typeref_test
