#include "project/iniparser/KeyData.h"

#include "text/Exceptions.h"

namespace quorvale::iniparser {

KeyData::KeyData(std::u16string keyName) : keyName_(std::move(keyName)) {
    if (keyName_.empty())
        throw ArgumentException("", "key name can not be empty");
}

} // namespace quorvale::iniparser
