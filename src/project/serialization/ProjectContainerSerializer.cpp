#include "project/serialization/ProjectContainerSerializer.h"

#include <utility>

namespace quorvale::php::nodes::project::serialization {

manual::model::Function ProjectContainerSerializer::Cleanup(manual::model::Function entry) {
    if (entry.ReturnType &&
        (entry.ReturnType->empty() || entry.ReturnType == entry.ReturnTypeHint || *entry.ReturnType == u"mixed"))
        entry.ReturnType.reset();
    if (entry.Parameters) {
        for (manual::model::FunctionParameter& parameter : *entry.Parameters) {
            if (parameter.Type == parameter.TypeHint || parameter.Type == u"mixed")
                parameter.Type.reset();
        }
        if (entry.Parameters->empty())
            entry.Parameters.reset();
    }
    return entry;
}

} // namespace quorvale::php::nodes::project::serialization
