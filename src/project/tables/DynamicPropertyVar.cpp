/*
 * Builds the declaration of an assigned property and translates its recorded type mask into a
 * caller's type context.
 */
#include "project/tables/DynamicPropertyVar.h"

#include "types/TypeRefContext.h"

#include <mutex>

namespace quorvale::php::nodes::project::containers {

// `key` is moved into `key_` first, so `memberName_` is read from the member; this needs `key_`
// declared before `memberName_` in the class.
DynamicPropertyVar::DynamicPropertyVar(std::shared_ptr<const TypeRefContext> context,
                                       std::shared_ptr<std::shared_mutex> contextLock, tables::DynamicPropertyKey key,
                                       TypeRefMask mask)
    : context_(std::move(context)), contextLock_(std::move(contextLock)), key_(std::move(key)),
      memberName_(key_.Property.Value()), mask_(mask) {}

typeref::TypeRefMask DynamicPropertyVar::GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext*,
                                                         int32_t) const {
    std::shared_lock lock(*contextLock_);
    return table.AddToContext(*context_, mask_);
}

} // namespace quorvale::php::nodes::project::containers
