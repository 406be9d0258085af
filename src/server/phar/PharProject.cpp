/*
 * Turns the PHP entries of one archive into parsed file nodes and reads their text back from
 * snapshots on request. Opening comes first, then Create constructs the project and runs
 * Initialize on it, and CreateNode handles one entry at a time. The documents list is shared by
 * the threads that make entries; it keeps each document alive until Dispose empties it.
 */
#include "server/phar/PharProject.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "project/phar/PharFile.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "server/manual/PhpManualReferences.h"
#include "services/PathUtils2.h"
#include "support/ClientUri.h"
#include "text/ReadOnlyTextSnap.h"

namespace quorvale::php::languageserver {

namespace {

using quorvale::languageserver::textdocument::ClientUri;

// The URI whose identity is exactly `path`: the characters a URI reads as
// escapes, query or fragment are escaped, so that an entry named "a%20b.php"
// or "a#b.php" keeps its name.
ClientUri UriOfPath(std::u16string_view path) {
    // The percent sign needs escaping as much as the others: "a%20b.php" becomes "a%2520b.php",
    // which decodes to the entry's real name, while the unescaped text would decode to "a b.php".
    std::u16string escaped;
    escaped.reserve(path.size());
    for (char16_t c : path) {
        switch (c) {
        case u'%':
            escaped.append(u"%25");
            break;
        case u'#':
            escaped.append(u"%23");
            break;
        case u'?':
            escaped.append(u"%3F");
            break;
        default:
            escaped.push_back(c);
        }
    }
    return ClientUri(escaped);
}

// The archive's wall-clock time on the steady clock the stamps are ordered by.
VersionStamp::Clock::time_point ToStampTime(std::chrono::system_clock::time_point time) {
    // The two clocks have unrelated starting points, so only the age is carried over: an archive
    // written 10 seconds ago gets the steady time of 10 seconds ago. A time in the future gives a
    // negative age and so a stamp later than now.
    auto age = std::chrono::duration_cast<VersionStamp::Clock::duration>(std::chrono::system_clock::now() - time);
    return VersionStamp::Clock::now() - age;
}

} // namespace

PharProject::PharProject(Token, const phar::PharFile& file, std::chrono::system_clock::time_point timeStamp,
                         PhpManualCollection& manual)
    : PharProjectContainer(&file), timeStamp_(timeStamp), manual_(manual) {}

std::shared_ptr<PharProject> PharProject::Create(const phar::PharFile& file,
                                                 std::chrono::system_clock::time_point timeStamp,
                                                 PhpManualCollection& manual) {
    // Initialize cannot move into the constructor: CreateNode calls shared_from_this, which throws
    // until a shared pointer owns the object.
    auto project = std::make_shared<PharProject>(Token{}, file, timeStamp, manual);
    try {
        project->Initialize(file);
    } catch (...) {
        // The nodes made so far refer to the project: disposing lets it go.
        project->Dispose();
        throw;
    }
    return project;
}

std::shared_ptr<PharProject> PharProject::TryCreate(const std::u16string& path) {
    // The optional lets the file be made inside the try block and used after it. Create thus runs
    // outside the catch, and its exceptions reach the caller instead of turning into null.
    std::optional<phar::PharFile> file;
    try {
        file.emplace(phar::PharFile::OpenPharFile(path));
    } catch (const std::exception&) {
        return nullptr;
    }
    return Create(*file, quorvale::languageserver::utils::PathUtils2::LastWriteTimeOrNow(path),
                  PhpManualCollection::Instance());
}

std::shared_ptr<PharProject> PharProject::TryCreate(const std::u16string& path, std::span<const uint8_t> bytes) {
    std::optional<phar::PharFile> file;
    try {
        file.emplace(phar::PharFile::OpenPharFile(bytes, path));
    } catch (const std::exception&) {
        return nullptr;
    }
    // The path is still used here, for the time stamp, although the content came from the bytes.
    return Create(*file, quorvale::languageserver::utils::PathUtils2::LastWriteTimeOrNow(path),
                  PhpManualCollection::Instance());
}

std::shared_ptr<const PharProject::IFileInfo> PharProject::CreateNode(std::u16string_view, std::u16string_view fullPath,
                                                                      std::u16string_view content) {
    // A plain text search that lets "<?php" and "<?=" through alike; "<?xml" passes too and is
    // left to the parser.
    if (content.empty() || content.find(u"<?") == std::u16string_view::npos)
        return nullptr;
    auto snapshot = std::make_shared<text::snapshot::ReadOnlyTextSnap>(std::u16string(content));
    auto document = std::make_shared<PhpTextDocument>(nullptr, UriOfPath(fullPath), snapshot, LanguageFeatures(),
                                                      VersionStamp{ToStampTime(timeStamp_), -1});
    auto unit = std::make_shared<PhpSourceUnit>(*document);
    // The collected errors are dropped with this call; only a false result from ParseUnit rejects
    // the entry.
    std::vector<php::controlflow::analysis::errors::CommonError> errors;
    if (!unit->ParseUnit(false, errors))
        return nullptr;
    unit->SetProject(std::static_pointer_cast<const nodes::project::IProject>(shared_from_this()));
    std::shared_ptr<const nodes::GlobalCodeNode> node =
        nodes::GlobalCodeNode::GetNode(std::static_pointer_cast<const syntax::CodeSourceUnit>(unit));
    // The compressed snapshot is the one copy of the text from now on.
    unit->FreeCode();
    // The lock covers just the append, so entries can be parsed in parallel. Without this stored
    // pointer the document would have no owner here once the call returns.
    std::lock_guard lock(documentsLock_);
    documents_.push_back(std::move(document));
    return node;
}

void PharProject::Dispose() {
    PharProjectContainer::Dispose();
    // Swapping the list out keeps the lock short and leaves an empty list behind, so a repeated
    // call finds no document to dispose twice.
    std::vector<std::shared_ptr<PhpTextDocument>> documents;
    {
        std::lock_guard lock(documentsLock_);
        documents.swap(documents_);
    }
    for (const auto& document : documents)
        document->Dispose();
}

std::optional<std::u16string> PharProject::GetContent(const IFileInfo& node) const {
    const PhpSourceUnit* unit = PhpSourceUnit::OfNode(&node);
    // The shared pointer holds the snapshot while its text is read. The result is not cached here,
    // so each call pays for reading it again.
    std::shared_ptr<text::snapshot::ITextSnap> snapshot = unit ? unit->TextSnapshot() : nullptr;
    if (!snapshot)
        return std::nullopt;
    return quorvale::languageserver::utils::TextSnapExtensions::GetText(*snapshot);
}

std::vector<std::shared_ptr<nodes::project::IProjectReferences>> PharProject::ResolveReferences() const {
    // Passed as an IProject, the archive gets the kind of reference that raises the change event
    // but queues no analysis. Each call makes a new object with its own subscription.
    return {std::make_shared<PhpManualReferences>(static_cast<const nodes::project::IProject*>(this), manual_)};
}

} // namespace quorvale::php::languageserver
