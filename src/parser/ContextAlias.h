// One clause of a use statement, as the parser reads it.
#pragma once

#include "syntax/AliasKind.h"
#include "syntax/NameRef.h"
#include "syntax/QualifiedNameRef.h"
#include "text/Span.h"

namespace quorvale::php::syntax {

/// A clause as written: the imported name (relative to a group's prefix) and
/// the `as` alias, or the invalid `NameRef` without one.
struct CompleteAlias {
    QualifiedNameRef Name;
    NameRef Alias = NameRef::Invalid();
};

/// A clause of a mixed group, with a kind of its own.
struct ContextAlias {
    AliasKind Kind = AliasKind::Type;
    Span ClauseSpan = Span::Invalid();
    QualifiedNameRef Name;
    NameRef Alias = NameRef::Invalid();
};

} // namespace quorvale::php::syntax
