/*
 * Hands out one dense id and one record for each distinct symbol name, from a single table shared
 * by the whole process. Intern does its lookup and its insertion under one lock, so two threads
 * cannot give the same name two ids, while Count reads the total without that lock.
 */
#include "codesense/parser/SymbolTable.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvale::php::codesense::parser {
namespace {

struct Table {
    std::mutex mutex;
    std::deque<std::string> names; // stable storage for the views
    std::unordered_map<std::string_view, SymbolRef> byName;
    std::atomic<int32_t> count{0};
};

Table& Instance() {
    static Table table;
    return table;
}

} // namespace

SymbolRef SymbolTable::Intern(std::string_view name) {
    Table& table = Instance();
    std::lock_guard guard(table.mutex);
    if (auto found = table.byName.find(name); found != table.byName.end())
        return found->second;
    // A deque does not move its elements when it grows at the end, so this view, which is also the
    // map's key, stays valid for good.
    std::string_view stored = table.names.emplace_back(name);
    SymbolRef ref;
    ref.Id = table.count.load(std::memory_order_relaxed);
    ref.Name = stored;
    ref.Terminal = stored.size() > 2 && stored.substr(0, 2) == "T_";
    if (ref.Terminal)
        if (auto token = syntax::TryParseTokenName(stored))
            ref.Token = static_cast<int32_t>(*token);
    table.byName.emplace(stored, ref);
    table.count.store(ref.Id + 1, std::memory_order_release);
    return ref;
}

int32_t SymbolTable::Count() noexcept {
    return Instance().count.load(std::memory_order_acquire);
}

} // namespace quorvale::php::codesense::parser
