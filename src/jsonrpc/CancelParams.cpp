/*
 * Reads the id of a cancel request as a 64-bit integer, whichever form it is held in.
 */
#include "jsonrpc/CancelParams.h"

#include "support/JsonIntegerText.h"

namespace quorvale::languageserver::jsonrpc {

bool CancelParams::TryGetIdAsLong(int64_t& id) const noexcept {
    if (const RawJson* raw = Id.Raw()) {
        if (TryGetIntegralNumber(*raw, id))
            return true;
    } else if (const int64_t* wide = Id.As<int64_t>()) {
        id = *wide;
        return true;
    } else if (const int32_t* narrow = Id.As<int32_t>()) {
        id = *narrow;
        return true;
    }
    // Also reached when raw JSON is no integral number, so a failed call leaves 0.
    id = 0;
    return false;
}

} // namespace quorvale::languageserver::jsonrpc
