/*
 * Derives a line table and compressed text from one string; edits throw.
 */
#include "text/ReadOnlyTextSnap.h"

#include "text/Exceptions.h"

namespace quorvale::text::snapshot {

ReadOnlyTextSnap::ReadOnlyTextSnap(std::u16string text) : lineBreaks_(php::syntax::LineBreaks::Create(text)) {
    // The line table has to be built before this moves the text away.
    text_ = compression::CompressedString::Create(std::move(text));
}

std::shared_ptr<ITextSnap> ReadOnlyTextSnap::CreateNext(std::span<const TextSnapChange>, int32_t) {
    throw NotSupportedException();
}

} // namespace quorvale::text::snapshot
