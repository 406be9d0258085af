'use strict';
// Settings and folder changes that decide which files of a temporary
// workspace are indexed and which problems they show.
const test = require('node:test');
const assert = require('node:assert');
const { phpLintLine, havePhp } = require('./phpLint');
const { rpc } = require('./lspSession');
const {
    makeFolder, withSession, expectNotification, waitForLoad, waitForPublish, workspaceDiagnostics, LOAD_STATUS,
} = require('./workspace');

// A declaration error parses, so its file is a node of the workspace; a
// syntax error does not: its file has diagnostics but no node.
const BROKEN = '<?php\nclass A\n{\n    function f();\n}\n';
const SYNTAX = '<?php\n\n$a = ;\n';
const empty = (diagnostics) => diagnostics.length === 0;
const onLine = (line) => (diagnostics) => diagnostics.length === 1 && diagnostics[0].range.start.line + 1 === line;

// The indexes in `session.notifications` of the publishes of `uri`.
const publishIndexes = (session, uri) => session.notifications.flatMap((n, i) =>
    (n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri ? [i] : []));

async function withFolders(trees, settings, body) {
    const folders = trees.map((files) => makeFolder(files));
    try {
        await withSession(folders.map((f) => f.root), settings, (session) => body(session, ...folders));
    } finally {
        for (const folder of folders) folder.dispose();
    }
}

test('files.exclude keeps its files out of the load; a change drops the newly excluded files and reads the ' +
    'files no longer excluded', { timeout: 45000 }, async (t) => {
    if (!havePhp(t)) return;
    const files = {
        'kept/bad.php': BROKEN, 'excluded/bad.php': BROKEN, 'deep/excluded/syntax.php': SYNTAX,
        'later/bad.php': BROKEN, 'later/syntax.php': SYNTAX,
    };
    const line = (file) => phpLintLine(files[file]);
    const settings = { 'files.exclude': { '**/excluded/**': true, '**/later/**': false } };
    await withFolders([files], settings, async (session, folder) => {
        const loaded = await waitForLoad(session, 20000);
        assert.strictEqual(loaded.totalFiles, 2, JSON.stringify(loaded));
        const shown = ['kept/bad.php', 'later/bad.php', 'later/syntax.php'];
        for (const file of shown)
            await waitForPublish(session, folder.uriOf(file), onLine(line(file)), 20000, 0, 'with its error');
        const answered = await workspaceDiagnostics(session);
        assert.deepStrictEqual([...answered.keys()].sort(), shown.map(folder.uriOf));

        const changedAt = session.notifications.length;
        session.configure({ 'files.exclude': { '**/later/**': true } });
        for (const file of ['later/bad.php', 'later/syntax.php'])
            await waitForPublish(session, folder.uriOf(file), empty, 20000, changedAt, 'empty once excluded');
        const included = ['excluded/bad.php', 'deep/excluded/syntax.php'];
        for (const file of included) {
            await waitForPublish(session, folder.uriOf(file), onLine(line(file)), 20000, changedAt,
                'once no longer excluded');
        }
        const after = await workspaceDiagnostics(session);
        assert.deepStrictEqual([...after.keys()].sort(), ['kept/bad.php', ...included].map(folder.uriOf).sort());
        return () => {
            for (const file of included) {
                for (const i of publishIndexes(session, folder.uriOf(file)).filter((i) => i < changedAt))
                    assert.deepStrictEqual(session.notifications[i].params.diagnostics, [], file);
            }
        };
    });
});

// A problem switched off is published at most as a hint: no error or warning.
const noProblems = (diagnostics) => diagnostics.every((d) => d.severity > 2);

test('php.problems.exclude with a pattern set to true shows no errors or warnings for the files it matches',
    { timeout: 45000 }, async (t) => {
        if (!havePhp(t)) return;
        const line = phpLintLine(BROKEN);
        const files = { 'loud/bad.php': BROKEN, 'quiet/bad.php': BROKEN, 'hushed/bad.php': SYNTAX };
        await withFolders([files], { 'php.problems.exclude': { '**/quiet/**': true } }, async (session, folder) => {
            await waitForLoad(session, 20000);
            await waitForPublish(session, folder.uriOf('loud/bad.php'), onLine(line), 20000, 0, 'with its error');
            await waitForPublish(session, folder.uriOf('hushed/bad.php'), onLine(phpLintLine(SYNTAX)), 20000, 0,
                'with its error');
            const answered = await workspaceDiagnostics(session);
            const quiet = answered.get(folder.uriOf('quiet/bad.php')) || [];
            assert.ok(noProblems(quiet), JSON.stringify(quiet));

            const changedAt = session.notifications.length;
            session.configure({ 'php.problems.exclude': { '**/quiet/**': true, '**/hushed/**': true } });
            await waitForPublish(session, folder.uriOf('hushed/bad.php'), noProblems, 20000, changedAt,
                'without errors once excluded');
            const after = await workspaceDiagnostics(session);
            assert.ok(onLine(line)(after.get(folder.uriOf('loud/bad.php')) || []), JSON.stringify([...after]));
            assert.ok(noProblems(after.get(folder.uriOf('hushed/bad.php')) || []), JSON.stringify([...after]));
            return () => {
                for (const p of session.publishes(folder.uriOf('quiet/bad.php')))
                    assert.ok(noProblems(p.diagnostics), JSON.stringify(p));
            };
        });
    });

test('files.associations mapping "*.inc" to php indexes .inc files; other languages are not indexed',
    { timeout: 45000 }, async (t) => {
        if (!havePhp(t)) return;
        const files = { 'main.php': '<?php\necho 1;\n', 'lib/helper.inc': BROKEN, 'view.tpl': SYNTAX };
        const settings = { 'files.associations': { '*.inc': 'php', '*.tpl': 'smarty' } };
        await withFolders([files], settings, async (session, folder) => {
            const loaded = await waitForLoad(session, 20000);
            assert.strictEqual(loaded.totalFiles, 2, JSON.stringify(loaded));
            await waitForPublish(session, folder.uriOf('lib/helper.inc'), onLine(phpLintLine(BROKEN)), 20000, 0,
                'with its error');
            assert.ok(!(await workspaceDiagnostics(session)).has(folder.uriOf('view.tpl')));
            return () => assert.deepStrictEqual(session.publishes(folder.uriOf('view.tpl')), []);
        });
    });

test('a file under php.workspace.includePath belongs to the include path, not to the workspace, until the ' +
    'include path is removed', { timeout: 45000 }, async (t) => {
    if (!havePhp(t)) return;
    const line = phpLintLine(BROKEN);
    const library = makeFolder({ 'lib.php': BROKEN });
    const outside = makeFolder();
    try {
        const settings = { 'php.workspace.includePath': library.root };
        await withFolders([{ 'app.php': BROKEN }], settings, async (session, workspace) => {
            await waitForLoad(session, 20000);
            const from = session.notifications.length;
            session.notify('quorvale/didReadFile', {
                files: [
                    { uri: library.uriOf('read.php'), content: BROKEN },
                    { uri: outside.uriOf('read.php'), content: BROKEN },
                ],
            });
            await waitForPublish(session, outside.uriOf('read.php'), onLine(line), 20000, from, 'outside every folder');
            const answered = await workspaceDiagnostics(session);
            const shown = JSON.stringify([...answered]);
            assert.ok(answered.has(workspace.uriOf('app.php')), shown);
            assert.ok(!answered.has(library.uriOf('read.php')), shown);
            assert.ok(!answered.has(library.uriOf('lib.php')), shown);

            session.configure({ 'php.workspace.includePath': null });
            const later = session.notifications.length;
            session.notify('quorvale/didReadFile', { files: [{ uri: library.uriOf('later.php'), content: BROKEN }] });
            await waitForPublish(session, library.uriOf('later.php'), onLine(line), 20000, later,
                'without include path');
            assert.ok((await workspaceDiagnostics(session)).has(library.uriOf('later.php')));
        });
    } finally {
        library.dispose();
        outside.dispose();
    }
});

test('an added workspace folder is loaded and its files published; a removed one has its files published empty',
    { timeout: 45000 }, async (t) => {
        if (!havePhp(t)) return;
        const line = phpLintLine(BROKEN);
        const two = makeFolder({ 'bad.php': BROKEN, 'good.php': '<?php\necho 1;\n' });
        try {
            await withFolders([{ 'bad.php': BROKEN, 'syntax.php': SYNTAX }], {}, async (session, one) => {
                const loaded = await waitForLoad(session, 20000);
                assert.strictEqual(loaded.totalFiles, 1, JSON.stringify(loaded));
                await waitForPublish(session, one.uriOf('bad.php'), onLine(line), 20000, 0, 'with its error');
                await waitForPublish(session, one.uriOf('syntax.php'), onLine(phpLintLine(SYNTAX)), 20000, 0,
                    'with its error');

                let from = session.notifications.length;
                session.notify(rpc.DidChangeWorkspaceFoldersNotification.type,
                    { event: { added: [{ uri: two.uri, name: two.name }], removed: [] } });
                await waitForPublish(session, two.uriOf('bad.php'), onLine(line), 20000, from, 'of the added folder');
                await expectNotification(session, (n) => n.method === LOAD_STATUS && n.params.totalFiles === 3 &&
                    !n.params.isLoadPending, 20000, from, 'load status counting the added folder');

                from = session.notifications.length;
                session.notify(rpc.DidChangeWorkspaceFoldersNotification.type,
                    { event: { added: [], removed: [{ uri: one.uri, name: one.name }] } });
                for (const file of ['bad.php', 'syntax.php']) {
                    await waitForPublish(session, one.uriOf(file), empty, 20000, from,
                        'empty once its folder is removed');
                }
                const answered = await workspaceDiagnostics(session);
                assert.deepStrictEqual([...answered.keys()], [two.uriOf('bad.php')]);
            });
        } finally {
            two.dispose();
        }
    });
