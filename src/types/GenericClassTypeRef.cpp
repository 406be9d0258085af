#include "types/GenericClassTypeRef.h"

#include "types/TypeRefContext.h"

namespace quorvale::php::controlflow::typeref {

ITypeRefPtr GenericClassTypeRef::TransferTyped(const TypeRefContext& source, TypeRefContext& target,
                                               int32_t depth) const {
    if (&source == &target)
        return Self();
    std::vector<TypeRefMask> arguments;
    arguments.reserve(typeArguments_.size());
    for (TypeRefMask argument : typeArguments_)
        arguments.push_back(target.AddToContext(source, argument, depth + 1));
    return std::make_shared<GenericClassTypeRef>(Name(), std::move(arguments));
}

} // namespace quorvale::php::controlflow::typeref
