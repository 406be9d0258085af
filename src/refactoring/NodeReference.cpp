/*
 * Compares and hashes found occurrences by span and file path, and gathers them in a list that
 * exists only while it holds something.
 */
#include "refactoring/NodeReference.h"

#include "project/container/FilePathComparer.h"

namespace quorvale::php::refactoring {

namespace {

// The view points into `holder`, which must outlive it. A missing file counts as an empty path.
std::u16string_view PathOf(const std::shared_ptr<const nodes::GlobalCodeNode>& file, text::SharedString& holder) {
    if (!file)
        return {};
    holder = file->FilePath();
    return holder.View();
}

} // namespace

bool NodeReference::operator==(const NodeReference& other) const noexcept {
    if (span_.Start() != other.span_.Start() || span_.Length() != other.span_.Length())
        return false;
    if (file_ == other.file_)
        return true;
    // The same file parsed twice gives two trees, so the paths decide when the pointers differ.
    text::SharedString a, b;
    return nodes::project::FilePathComparer::Equals(PathOf(file_, a), PathOf(other.file_, b));
}

// Uses the same facts and path comparer as `operator==`, so equal references hash alike.
std::size_t NodeReference::Hash() const noexcept {
    text::SharedString path;
    return static_cast<std::size_t>(span_.Start()) ^ static_cast<std::size_t>(span_.Length()) ^
           nodes::project::FilePathComparer::Hash(PathOf(file_, path));
}

void ReferencesList::Add(const NodeReference& reference, const std::optional<std::u16string>&) {
    if (!list_)
        list_ = std::make_unique<std::vector<NodeReference>>();
    list_->push_back(reference);
}

void ReferencesList::AddRange(const IReferenceCollection& other) {
    auto* list = dynamic_cast<const ReferencesList*>(&other);
    // Adding a list to itself is ignored, since inserting a vector's own range into it is
    // undefined.
    if (!list || list->Count() == 0 || list == this)
        return;
    if (!list_)
        list_ = std::make_unique<std::vector<NodeReference>>();
    list_->insert(list_->end(), list->list_->begin(), list->list_->end());
}

std::vector<NodeReference> ReferencesList::Take() {
    if (!list_)
        return {};
    std::vector<NodeReference> result = std::move(*list_);
    list_.reset();
    return result;
}

} // namespace quorvale::php::refactoring
