/*
 * Attaches a routine's error list to its syntax element as a property, together with the flags it
 * was made under. Each Store builds a new immutable list and swaps the pointer, so a reader keeps
 * the list it got from Get while a later report replaces it. StoredErrorsHandler feeds reports in
 * without flags.
 */
#include "flow/RoutineErrors.h"

#include "types/IRoutine.h"
#include "types/PublishedArena.h"

namespace quorvale::php::controlflow::analysis {

namespace {

const std::shared_ptr<const RoutineErrors::List>& EmptyList() {
    // One shared empty list lets Get return a non-null pointer without allocating each time.
    static const auto empty = std::make_shared<const RoutineErrors::List>();
    return empty;
}

} // namespace

void RoutineErrors::Store(const syntax::ast::LangElement* element, std::span<const errors::CommonError> errors) {
    if (!element)
        return;
    if (errors.empty()) {
        // Nothing to forget on an element that never had a report.
        if (auto* existing = element->GetProperty<RoutineErrors>()) {
            existing->Errors.Store(nullptr);
            existing->Flags.store(NoFlags, std::memory_order_release);
        }
        return;
    }
    auto& stored = PublishedArena::GetOrAddProperty<RoutineErrors>(const_cast<syntax::ast::LangElement&>(*element));
    stored.Errors.Store(std::make_shared<const List>(errors.begin(), errors.end()));
    stored.Flags.store(NoFlags, std::memory_order_release);
}

void RoutineErrors::Store(const syntax::ast::LangElement* element, std::span<const errors::CommonError> errors,
                          int32_t flags) {
    if (!element)
        return;
    auto& stored = PublishedArena::GetOrAddProperty<RoutineErrors>(const_cast<syntax::ast::LangElement&>(*element));
    // An empty report is held as null but its flags are still recorded: with flags 3 and no
    // errors, FlagsOf gives 3 and Get an empty list.
    stored.Errors.Store(errors.empty() ? nullptr : std::make_shared<const List>(errors.begin(), errors.end()));
    // Stored after the list, so a reader that acquires these flags also sees this list or a later
    // one.
    stored.Flags.store(flags, std::memory_order_release);
}

int32_t RoutineErrors::FlagsOf(const syntax::ast::LangElement* element) {
    if (const auto* stored = element ? element->GetProperty<RoutineErrors>() : nullptr)
        return stored->Flags.load(std::memory_order_acquire);
    return NoFlags;
}

std::shared_ptr<const RoutineErrors::List> RoutineErrors::Get(const syntax::ast::LangElement* element) {
    if (const auto* stored = element ? element->GetProperty<RoutineErrors>() : nullptr)
        if (auto list = stored->Errors.Load())
            return list;
    return EmptyList();
}

void StoredErrorsHandler::HandleErrors(const IRoutine& routine, std::span<const errors::CommonError> errors) {
    // This overload resets the flags, so FlagsOf then gives NoFlags.
    RoutineErrors::Store(routine.Element(), errors);
}

StoredErrorsHandler& StoredErrorsHandler::Instance() {
    static StoredErrorsHandler instance;
    return instance;
}

} // namespace quorvale::php::controlflow::analysis
