#include "types/EmptyStringTypeRef.h"

namespace quorvale::php::controlflow::typeref {

const std::shared_ptr<const EmptyStringTypeRef>& EmptyStringTypeRef::Instance() {
    static const std::shared_ptr<const EmptyStringTypeRef> instance = std::make_shared<EmptyStringTypeRef>();
    return instance;
}

} // namespace quorvale::php::controlflow::typeref
