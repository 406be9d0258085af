/*
 * Copies collected diagnostics into another sink and lends out collectors from one process-wide
 * pool.
 */
#include "types/errors/CommonErrorSink.h"

namespace quorvale::php::controlflow::analysis::helpers {

void CommonErrorSink::CopyTo(ICommonErrorSink& target) const {
    if (!target.AcceptsErrors())
        return;
    // The target gets copies, and must not be this sink, because Add would grow the vector being
    // iterated.
    for (const errors::CommonError& error : errors_)
        target.Add(error);
}

syntax::ObjectPool<CommonErrorSink>& CommonErrorSinkPool::Pool() {
    static syntax::ImmortalPool<CommonErrorSink> pool([] { return std::make_unique<CommonErrorSink>(); },
                                                      syntax::PoolSizeForProcessors(),
                                                      [](CommonErrorSink& sink) { sink.Clear(); });
    return pool.Get();
}

} // namespace quorvale::php::controlflow::analysis::helpers
