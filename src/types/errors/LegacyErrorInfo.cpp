/*
 * Wraps parser entries as diagnostic definitions, one per entry, in a mutex-guarded table keyed by
 * address and shared by all threads.
 */
#include "types/errors/LegacyErrorInfo.h"

#include "syntax/SyntaxError.h"

#include <mutex>
#include <unordered_map>

namespace quorvale::php::controlflow::analysis::errors {

// The entry is kept by pointer and must outlive the wrapper.
LegacyErrorInfo::LegacyErrorInfo(const syntax::ErrorInfo& entry, int32_t code)
    : ErrorInfo(code, GetErrorCode(code), FromLegacy(static_cast<int32_t>(entry.Severity())), 0), entry_(&entry) {}

int32_t LegacyErrorInfo::FromLegacy(int32_t parserSeverity) noexcept {
    switch (parserSeverity) {
    case 1:
        return 1;
    case 2:
    case 4:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

std::shared_ptr<const LegacyErrorInfo> LegacyErrorInfo::Get(const syntax::ErrorInfo& entry) {
    // Parser entries are static, so their wrappers can be kept by address.
    static std::mutex lock;
    // Never deleted, so the table holds its references to the wrappers until the process ends.
    static auto* table = new std::unordered_map<const syntax::ErrorInfo*, std::shared_ptr<const LegacyErrorInfo>>();
    std::lock_guard guard(lock);
    // A new slot starts as a null pointer and is filled below; the returned copy is made before
    // the lock is released.
    auto& slot = (*table)[&entry];
    if (!slot) {
        int32_t code = dynamic_cast<const syntax::SyntaxError*>(&entry) != nullptr ? syntax::SyntaxError::SyntaxErrorId
                                                                                   : entry.Id();
        slot = std::make_shared<const LegacyErrorInfo>(entry, code);
    }
    return slot;
}

} // namespace quorvale::php::controlflow::analysis::errors
