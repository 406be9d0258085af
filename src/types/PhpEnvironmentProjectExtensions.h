// The environment every call context of an analysis is stamped with.
#pragma once

#include "types/IHasPhpEnvironment.h"
#include "types/nodes/PhpEnvironmentId.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis::tables {

class PhpEnvironmentProjectExtensions {
public:
    PhpEnvironmentProjectExtensions() = delete;

    /// The tables' own environment id when they know one; otherwise plain
    /// PHP: the name "PHP" and nothing else set.
    static nodes::environments::PhpEnvironmentId EnvironmentIdOrDefault(const nodes::tables::ITables& tables) {
        if (const auto* known = dynamic_cast<const IHasPhpEnvironment*>(&tables))
            if (const nodes::environments::PhpEnvironmentId* id = known->PhpEnvironmentId())
                return *id;
        return nodes::environments::PhpEnvironmentId{u"PHP", {}, std::nullopt};
    }
};

} // namespace quorvale::php::controlflow::analysis::tables
