/*
 * Declares one explicit release call; outsiders cannot delete through this interface.
 */
#pragma once

namespace quorvale::php::languageserver {

class IDisposable {
public:
    virtual void Dispose() = 0;

protected:
    ~IDisposable() = default;
};

} // namespace quorvale::php::languageserver
