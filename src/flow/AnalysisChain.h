// The routines whose analyses are running on one chain of nested on-demand
// analyses, and what the chain has learnt on the way.
#pragma once

#include "types/nodes/AnalysisContext.h"

#include <cstdint>
#include <stop_token>
#include <unordered_set>

namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::analysis {

class IErrorSettingsSource;

/// Belongs to the thread that runs the chain. Return-type queries see it
/// through a const `AnalysisContext`, so what the analyses record on it is
/// mutable.
class AnalysisChain final : public nodes::typeref::IPendingRoutines {
public:
    enum Flags : uint8_t {
        /// The requesting analysis is in its second pass.
        InSecondPass = 1,
        /// A nested analysis failed or met a routine in progress: the
        /// requesting routine needs a second pass.
        NestedIncomplete = 2,
        /// Routines analysed for an older tables version are not analysed again.
        KeepStale = 4,
    };

    /// Refused beyond these many routines in progress: a routine never
    /// analysed, and a stale one.
    static constexpr std::size_t MaxFreshDepth = 32;
    static constexpr std::size_t MaxStaleDepth = 4;

    explicit AnalysisChain(uint8_t flags = 0) noexcept : flags_(flags) {}

    /// The chain behind a context; null when the context carries none of ours.
    static AnalysisChain* From(const nodes::typeref::AnalysisContext& context) noexcept {
        return const_cast<AnalysisChain*>(dynamic_cast<const AnalysisChain*>(context.Pending));
    }
    nodes::typeref::AnalysisContext Context() const noexcept { return {this}; }

    bool Contains(const nodes::tables::ITableFunction& routine) const override;
    bool Contains(const syntax::ast::LangElement* routine) const { return running_.contains(routine); }
    /// False when the routine was already running on the chain.
    bool Add(const syntax::ast::LangElement* routine) const { return running_.insert(routine).second; }
    void Remove(const syntax::ast::LangElement* routine) const { running_.erase(routine); }
    std::size_t Count() const noexcept { return running_.size(); }

    /// The stop token of the analysis that started the chain: nested
    /// analyses, which reach the chain through return-type queries only,
    /// stop with it. The first token given stays.
    const std::stop_token& StopToken() const noexcept { return stop_; }
    void SetStopToken(const std::stop_token& stop) const {
        if (!stop_.stop_possible())
            stop_ = stop;
    }

    /// Where the analyses on the chain take their diagnostic settings from;
    /// null (the default) for analyses that only type.
    const IErrorSettingsSource* ErrorSettings() const noexcept { return errorSettings_; }
    void SetErrorSettings(const IErrorSettingsSource* source) noexcept { errorSettings_ = source; }

    uint8_t GetFlags() const noexcept { return flags_; }
    bool HasFlag(Flags flag) const noexcept { return (flags_ & flag) != 0; }
    void SetFlag(Flags flag) const noexcept { flags_ |= flag; }
    void ClearFlag(Flags flag) const noexcept { flags_ &= static_cast<uint8_t>(~flag); }

private:
    mutable std::unordered_set<const syntax::ast::LangElement*> running_;
    mutable uint8_t flags_;
    mutable std::stop_token stop_;
    const IErrorSettingsSource* errorSettings_ = nullptr;
};

} // namespace quorvale::php::controlflow::analysis
