// Joins a template's blocks into one PHP text, and reads the class name and
// alias of an "@use" block.
#pragma once

#include "blade/BladeBlock.h"
#include "syntax/NameRef.h"
#include "syntax/QualifiedNameRef.h"

#include <string>
#include <string_view>

namespace quorvale::php::blade {

class BladeBlockProjectionHelper {
public:
    /// The PHP projection of a template: each `PHP` block as its own
    /// "<?php ... ?>" piece and each readable "@use" as a use statement.
    static std::u16string TransformBladeTemplate(std::u16string_view source);

    /// The imported name and the optional alias of a `Use` block; false for
    /// another block or an argument without a name. Both out values start
    /// invalid.
    static bool TryProjectUseBlock(std::u16string_view source, const BladeBlock& block, syntax::QualifiedNameRef& name,
                                   syntax::NameRef& alias);
};

} // namespace quorvale::php::blade
