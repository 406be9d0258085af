'use strict';
// Workspace edits applied as an editor applies them: the text edits of each
// document through `TextDocument.applyEdits` (which refuses overlapping
// edits), both the `changes` and the `documentChanges` form, file creation,
// renaming and deletion on a copy of the workspace on disk, and snippets with
// their tab stops replaced by their defaults. Also the client's side of the
// server's edit requests, which `LspSession` would answer with null.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { fileURLToPath, pathToFileURL } = require('node:url');
const { TextDocument } = require('vscode-languageserver-textdocument');

// `edits` (protocol `TextEdit`s, in any order) applied to `text`.
function applyTextEdits(text, edits) {
    return TextDocument.applyEdits(TextDocument.create('file:///edited', 'php', 1, text), edits || []);
}

// A snippet's text as the editor inserts it when the user accepts every
// placeholder: "${1:name}" gives "name", "$1", "${2}" and "$0" give nothing,
// a choice "${1|a,b|}" gives its first option, and "\$", "\}", "\\" their
// characters. `names`, when given, maps a tab stop's number to the text the
// user types there instead of its default.
function snippetText(snippet, names = {}) {
    let at = 0;
    // Reads up to the "}" that closes a placeholder opened before `at`.
    const parse = (closing) => {
        let out = '';
        while (at < snippet.length) {
            const c = snippet[at];
            if (c === '\\' && at + 1 < snippet.length && '$}\\,|'.includes(snippet[at + 1])) {
                out += snippet[at + 1];
                at += 2;
            } else if (closing && c === '}') {
                ++at;
                return out;
            } else if (c === '$') {
                out += tabStop();
            } else {
                out += c;
                ++at;
            }
        }
        if (closing) throw new Error(`unclosed placeholder in snippet ${JSON.stringify(snippet)}`);
        return out;
    };
    const tabStop = () => {
        const plain = /^\$(\d+)/.exec(snippet.slice(at));
        if (plain) {
            at += plain[0].length;
            return names[plain[1]] ?? '';
        }
        const braced = /^\$\{(\d+)(:|\||\})/.exec(snippet.slice(at));
        if (!braced) {
            ++at;
            return '$';
        }
        at += braced[0].length;
        const number = braced[1];
        if (braced[2] === '}') return names[number] ?? '';
        if (braced[2] === '|') {
            const end = snippet.indexOf('|}', at);
            if (end < 0) throw new Error(`unclosed choice in snippet ${JSON.stringify(snippet)}`);
            const first = snippet.slice(at, end).split(',')[0];
            at = end + 2;
            return names[number] ?? first;
        }
        const value = parse(true);
        return names[number] ?? value;
    };
    return parse(false);
}

const uriPath = (uri) => fileURLToPath(uri);
const pathUri = (file) => pathToFileURL(file).href;

// The files of a workspace as the editor holds them: the text of a document
// is read from disk when first edited and written back at once. `opened`
// records the documents the editor has open (uri to text); an edit of an open
// document changes that text too, and a rename moves it to its new URI.
class EditedFiles {
    constructor() {
        this.opened = new Map();
    }

    read(uri) {
        if (this.opened.has(uri)) return this.opened.get(uri);
        return fs.readFileSync(uriPath(uri), 'utf8');
    }

    write(uri, text) {
        if (this.opened.has(uri)) this.opened.set(uri, text);
        const file = uriPath(uri);
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, text);
    }

    exists(uri) {
        return this.opened.has(uri) || fs.existsSync(uriPath(uri));
    }

    rename(oldUri, newUri, options = {}) {
        if (this.exists(newUri)) {
            if (!options.overwrite && options.ignoreIfExists) return false;
            if (!options.overwrite) throw new Error(`rename to ${newUri}: the file exists`);
        }
        fs.mkdirSync(path.dirname(uriPath(newUri)), { recursive: true });
        fs.renameSync(uriPath(oldUri), uriPath(newUri));
        if (this.opened.has(oldUri)) {
            this.opened.set(newUri, this.opened.get(oldUri));
            this.opened.delete(oldUri);
        }
        return true;
    }

    create(uri, options = {}) {
        if (this.exists(uri)) {
            if (!options.overwrite && options.ignoreIfExists) return false;
            if (!options.overwrite) throw new Error(`create ${uri}: the file exists`);
        }
        this.write(uri, '');
        return true;
    }

    remove(uri, options = {}) {
        if (!this.exists(uri)) {
            if (options.ignoreIfNotExists) return false;
            throw new Error(`delete ${uri}: no such file`);
        }
        fs.rmSync(uriPath(uri), { recursive: !!options.recursive, force: true });
        this.opened.delete(uri);
        return true;
    }
}

// Applies a protocol `WorkspaceEdit` to `files` (an `EditedFiles`), in order:
// `documentChanges` when present (text edits, "create", "rename",
// "delete"), else `changes`. With `snippets`, each new text is a snippet
// whose tab stops take their defaults (or `names`). Answers what changed:
// { edited: [uri] (in first-edit order, under the URI the file has at the
// end), renamed: [[oldUri, newUri]], created: [uri], deleted: [uri] }. An
// overlapping or out-of-date edit throws, as the editor refuses it.
function applyWorkspaceEdit(edit, files, { snippets = false, names = {} } = {}) {
    const result = { edited: [], renamed: [], created: [], deleted: [] };
    const textOf = (e) => (snippets || e.insertTextFormat === 2 ? snippetText(e.newText, names) : e.newText);
    const editText = (uri, edits) => {
        files.write(uri, applyTextEdits(files.read(uri), edits.map((e) => ({ range: e.range, newText: textOf(e) }))));
        if (!result.edited.includes(uri)) result.edited.push(uri);
    };
    if (!edit) return result;
    if (edit.documentChanges) {
        for (const change of edit.documentChanges) {
            if (change.kind === 'rename') {
                if (files.rename(change.oldUri, change.newUri, change.options)) {
                    result.renamed.push([change.oldUri, change.newUri]);
                    result.edited = result.edited.map((uri) => (uri === change.oldUri ? change.newUri : uri));
                }
            } else if (change.kind === 'create') {
                if (files.create(change.uri, change.options)) result.created.push(change.uri);
            } else if (change.kind === 'delete') {
                if (files.remove(change.uri, change.options)) result.deleted.push(change.uri);
            } else {
                editText(change.textDocument.uri, change.edits);
            }
        }
    } else {
        for (const [uri, edits] of Object.entries(edit.changes || {})) editText(uri, edits);
    }
    return result;
}

// A copy of the folder `source` (its files and folders, links followed) under
// a fresh temporary folder with a canonical path; `uriOf`/`path` of a relative
// name, `files` the copy as `EditedFiles`, `texts()` every file's text by its
// path relative to the copy, `dispose()` removes it.
function copyWorkspace(source) {
    const root = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-edits-')));
    fs.cpSync(source, root, { recursive: true, dereference: true });
    return workspaceAt(root);
}

// The same over a folder that exists already (not removed by `dispose` when
// `owned` is false).
function workspaceAt(root, owned = true) {
    const files = new EditedFiles();
    const walk = (dir, out) => {
        for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
            const full = path.join(dir, entry.name);
            if (entry.isDirectory()) walk(full, out);
            else out[path.relative(root, full)] = fs.readFileSync(full, 'utf8');
        }
        return out;
    };
    return {
        root,
        uri: pathUri(root),
        files,
        path: (relative) => path.join(root, relative),
        uriOf: (relative) => pathUri(path.join(root, relative)),
        relativeOf: (uri) => path.relative(root, uriPath(uri)),
        texts: () => walk(root, {}),
        dispose: () => owned && fs.rmSync(root, { recursive: true, force: true }),
    };
}

// Makes `session` (an `LspSession`) answer the server's edit requests as an
// editor does: "workspace/applyEdit" applies the edit, "workspace/applySnippet"
// and "workspace/applyExtractMethod" apply theirs as snippets, with the tab
// stops at their defaults or at `names` (a function of the request's params
// answering { number: text }); each answers `{ applied: true }`, or
// `{ applied: false, failureReason }` when the edit cannot be applied. Every
// request is recorded in `session.requests` with what it changed (`applied`).
// `onApplied(method, params, changed)` runs after each, before the answer.
function answerEditRequests(session, files, { names = () => ({}), onApplied = () => {} } = {}) {
    const methods = { 'workspace/applyEdit': false, 'workspace/applySnippet': true, 'workspace/applyExtractMethod': true };
    for (const [method, snippets] of Object.entries(methods)) {
        session.connection.onRequest(method, async (params) => {
            session.record(session.requests, method, params);
            const record = session.requests[session.requests.length - 1];
            try {
                record.applied = applyWorkspaceEdit(params.edit, files, { snippets, names: names(params) || {} });
                await onApplied(method, params, record.applied);
                return { applied: true };
            } catch (error) {
                record.error = error;
                return { applied: false, failureReason: String(error.message || error) };
            } finally {
                record.done = true;
            }
        });
    }
}

// The server's answer to a request that makes it send an edit request: waits
// until `method` has come after index `from` of `session.requests`.
async function nextEditRequest(session, method, from, timeoutMs = 30000) {
    const found = () => session.requests.slice(from).find((r) => r.method === method && r.done);
    const deadline = Date.now() + timeoutMs;
    while (!found()) {
        if (Date.now() > deadline) throw new Error(`no ${method} within ${timeoutMs} ms`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const request = found();
    if (request.error) throw request.error;
    return request;
}

// Tells the server what an applied edit changed, as an editor does: the full
// new text of each open document it edited, a renamed open document closed
// under its old URI and opened under its new one, and the files on disk as
// watched-file events. `applied` is the answer of `applyWorkspaceEdit`;
// `versions` (uri to version) is kept up to date.
function syncEditor(session, files, applied, versions) {
    const watched = [];
    for (const [oldUri, newUri] of applied.renamed) {
        if (files.opened.has(newUri)) {
            session.notify('textDocument/didClose', { textDocument: { uri: oldUri } });
            versions.set(newUri, (versions.get(oldUri) || 0) + 1);
            versions.delete(oldUri);
            session.open(newUri, files.opened.get(newUri), versions.get(newUri));
        }
        watched.push({ uri: oldUri, type: 3 }, { uri: newUri, type: 1 });
    }
    for (const uri of applied.edited) {
        if (files.opened.has(uri)) {
            versions.set(uri, (versions.get(uri) || 1) + 1);
            session.change(uri, versions.get(uri), [{ text: files.opened.get(uri) }]);
        }
        if (!applied.renamed.some(([, newUri]) => newUri === uri)) watched.push({ uri, type: 2 });
    }
    for (const uri of applied.created) watched.push({ uri, type: 1 });
    for (const uri of applied.deleted) watched.push({ uri, type: 3 });
    if (watched.length) session.notify('workspace/didChangeWatchedFiles', { changes: watched });
}

module.exports = {
    applyTextEdits, snippetText, applyWorkspaceEdit, EditedFiles, copyWorkspace, workspaceAt, answerEditRequests,
    nextEditRequest, syncEditor,
};
