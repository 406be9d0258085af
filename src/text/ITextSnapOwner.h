// The object that owns a chain of text snapshots (an open document).
#pragma once

namespace quorvale::text::snapshot {

class ITextSnapOwner {
public:
    virtual ~ITextSnapOwner() = default;
};

} // namespace quorvale::text::snapshot
