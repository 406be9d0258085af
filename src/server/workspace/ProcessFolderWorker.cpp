#include "server/workspace/ProcessFolderWorker.h"

#include "text/Utf.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

namespace quorvale::php::languageserver {

namespace {

using quorvale::languageserver::textdocument::ClientUri;
using AwaitableCounter = ::php::kestrune::language::nodes::AwaitableCounter;

/// Decrements the counter when the scope ends, also by an exception.
class CounterDecrement {
public:
    explicit CounterDecrement(AwaitableCounter& counter) noexcept : counter_(counter) {}
    ~CounterDecrement() { counter_.Decrement(); }
    CounterDecrement(const CounterDecrement&) = delete;
    CounterDecrement& operator=(const CounterDecrement&) = delete;

private:
    AwaitableCounter& counter_;
};

/// What the log can say of where a failure came from: C++ keeps no stack
/// trace with an exception, so its dynamic type stands in.
std::u16string Describe(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return text::Utf8ToUtf16(status == 0 && name ? name.get() : type.name());
}

} // namespace

ProcessFolderWorker::ProcessFolderWorker(IWorkspacePipeline& project, ClientUri folder, bool flag)
    : project_(project), folder_(std::move(folder)), flag_(flag) {}

bool ProcessFolderWorker::NextAsync() {
    {
        CounterDecrement done(project_.FolderCounter());
        if (!project_.IsDisposed())
            EnlistFiles(folder_);
    }
    // The walk may be the last part of the load to end.
    project_.ScheduleLoadStatusUpdate();
    return false;
}

bool ProcessFolderWorker::WaitForWorkAsync(std::stop_token) {
    return true;
}

void ProcessFolderWorker::EnlistFiles(const ClientUri& folder) {
    std::u16string path;
    if (!folder.TryGetLocalPath(path))
        return;
    try {
        project_.ScheduleLoadStatusUpdate();
        project_.FolderCounter().Increment();
        CounterDecrement walked(project_.FolderCounter());
        project_.EnumeratePhpFilesInFolder(
            path, [this](std::u16string_view file) { project_.UpdateFile(ClientUri::FromLocalPath(file), true); },
            flag_);
    } catch (const std::exception& failure) {
        project_.Log(true, text::Utf8ToUtf16(failure.what()) + u" at EnlistFiles " + Describe(typeid(failure)));
        project_.ReportException(failure);
    } catch (...) {
        const std::runtime_error failure("Unknown exception");
        project_.Log(true, u"Unknown exception at EnlistFiles (not a std::exception)");
        project_.ReportException(failure);
    }
}

} // namespace quorvale::php::languageserver
