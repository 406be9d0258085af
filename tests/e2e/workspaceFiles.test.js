'use strict';
// Files of a temporary workspace folder that the editor never opened: their
// diagnostics, file events, texts the client read itself, documents closed
// unsaved and folders reached again through links.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { phpLintLine, havePhp } = require('./phpLint');
const { rpc } = require('./lspSession');
const {
    makeFolder, countedFiles, withSession, loadStatuses, expectNotification, waitForLoad, waitForPublish,
    workspaceDiagnostics, watchedFiles, LOAD_STATUS,
} = require('./workspace');

const CREATED = 1;
const CHANGED = 2;
const DELETED = 3;

const nonEmpty = (diagnostics) => diagnostics.length > 0;
const empty = (diagnostics) => diagnostics.length === 0;
const onLine = (line) => (diagnostics) => diagnostics.length === 1 && diagnostics[0].range.start.line + 1 === line;

// Files with an error, and the code of the one diagnostic each must get.
// A text that does not parse becomes no node of the workspace, so the load
// status counts only the declaration error among them.
const BROKEN = [
    ['syntax.php', '<?php\necho 1\necho 2;\n', 'PHP2014'],
    ['declaration.php', '<?php\nclass A {\n    function f();\n}\n', 'PHP1010'],
    ['nested/deeper/view.phtml', '<html>\n<p>\n<?php $z = * ; ?>\n', 'PHP2014'],
    ['Upper.PHP', '<?php\n\n$a = ;\n', 'PHP2014'],
];
const PARSED = BROKEN.filter(([, , code]) => code !== 'PHP2014').length + 1;
// Files that get nothing: no error, no text, no PHP file, or in an ignored folder.
const QUIET = {
    'clean.php': '<?php\necho 1;\n',
    'empty.php': '',
    'notes.txt': '<?php $a = ;\n',
    'data.json': '<?php $a = ;\n',
    '.git/hook.php': '<?php $a = ;\n',
    'src/node_modules/pkg/index.php': '<?php $a = ;\n',
    'src/.idea/workspace.php': '<?php $a = ;\n',
};

// `withSession` on a new folder of `files` and `links`.
async function withWorkspace(files, links, body) {
    const folder = makeFolder(files, links);
    try {
        await withSession([folder.root], {}, (session) => body(session, folder));
    } finally {
        folder.dispose();
    }
}

test('never-opened files with an error are published on the line php -l names and answered by ' +
    'workspace/diagnostics', { timeout: 45000 }, async (t) => {
    if (!havePhp(t)) return;
    const files = { ...QUIET, ...Object.fromEntries(BROKEN.map(([file, text]) => [file, text])) };
    await withWorkspace(files, {}, async (session, folder) => {
        assert.strictEqual(countedFiles(folder.root).length, BROKEN.length + 1);
        const loaded = await waitForLoad(session, 20000);
        assert.strictEqual(loaded.totalFiles, PARSED, JSON.stringify(loaded));

        const answered = await workspaceDiagnostics(session);
        for (const [file, text, code] of BROKEN) {
            const uri = folder.uriOf(file);
            const line = phpLintLine(text);
            assert.ok(line, `php -l accepts ${file}`);
            const published = await waitForPublish(session, uri, nonEmpty, 20000, 0, 'with its error');
            for (const diagnostics of [published.diagnostics, answered.get(uri)]) {
                assert.ok(diagnostics, `${file} is not in workspace/diagnostics: ${JSON.stringify([...answered])}`);
                const shown = `${file}: ${JSON.stringify(diagnostics)}`;
                assert.strictEqual(diagnostics.length, 1, shown);
                assert.strictEqual(diagnostics[0].code, code, shown);
                assert.strictEqual(diagnostics[0].range.start.line + 1, line, shown);
            }
        }
        assert.strictEqual(answered.get(folder.uriOf('declaration.php'))[0].message,
            'Non-abstract method A::f() must contain body');
        for (const file of Object.keys(QUIET)) assert.ok(!answered.has(folder.uriOf(file)), file);
        return () => {
            for (const file of Object.keys(QUIET))
                assert.deepStrictEqual(session.publishes(folder.uriOf(file)), [], file);
        };
    });
});

test('a file created on disk is published within 3 s, again when it changes, and empty once deleted; ' +
    'so are the files of a created and a deleted folder', { timeout: 45000 }, async (t) => {
    if (!havePhp(t)) return;
    await withWorkspace({ 'kept.php': '<?php\necho 1;\n' }, {}, async (session, folder) => {
        await waitForLoad(session, 20000);
        const uri = folder.uriOf('created.php');
        const created = '<?php\n\n$a = ;\n';
        folder.write('created.php', created);
        let from = session.notifications.length;
        const start = performance.now();
        watchedFiles(session, [{ uri, type: CREATED }]);
        await waitForPublish(session, uri, onLine(phpLintLine(created)), 10000, from, 'with its error');
        const ms = performance.now() - start;
        assert.ok(ms < 3000, `created file published after ${Math.round(ms)} ms`);
        t.diagnostic(`created file published after ${Math.round(ms)} ms`);

        const changed = '<?php\n\n\n\n$b = 1 +;\n';
        folder.write('created.php', changed);
        from = session.notifications.length;
        watchedFiles(session, [{ uri, type: CHANGED }]);
        await waitForPublish(session, uri, onLine(phpLintLine(changed)), 10000, from, 'with the changed error');

        folder.remove('created.php');
        from = session.notifications.length;
        watchedFiles(session, [{ uri, type: DELETED }]);
        await waitForPublish(session, uri, empty, 10000, from, 'empty after the deletion');
        assert.ok(!(await workspaceDiagnostics(session)).has(uri));

        // An event for a folder: its files are read, or dropped. This one
        // parses, and so becomes a node, unlike the file above.
        const inner = folder.uriOf('copied/inner/declaration.php');
        const declaration = '<?php\nclass B {\n\n    function g();\n}\n';
        folder.write('copied/inner/declaration.php', declaration);
        from = session.notifications.length;
        watchedFiles(session, [{ uri: folder.uriOf('copied'), type: CREATED }]);
        await waitForPublish(session, inner, onLine(phpLintLine(declaration)), 10000, from, 'of the created folder');
        folder.remove('copied');
        from = session.notifications.length;
        watchedFiles(session, [{ uri: folder.uriOf('copied'), type: DELETED }]);
        await waitForPublish(session, inner, empty, 10000, from, 'empty after its folder was deleted');
    });
});

test('a document edited in the editor and closed unsaved goes back to the text and diagnostics on disk',
    { timeout: 45000 }, async (t) => {
        if (!havePhp(t)) return;
        const disk = '<?php\n\n$a = ;\n';
        await withWorkspace({ 'edited.php': disk }, {}, async (session, folder) => {
            const uri = folder.uriOf('edited.php');
            await waitForLoad(session, 20000);
            await waitForPublish(session, uri, onLine(phpLintLine(disk)), 20000, 0, 'with the error on disk');

            session.open(uri, disk);
            let from = session.notifications.length;
            const edited = '<?php\n\n$a = 1;\n\n$b = ;\n';
            session.change(uri, 2, [{ text: edited }]);
            await waitForPublish(session, uri, onLine(phpLintLine(edited)), 10000, from, 'with the edited error');

            from = session.notifications.length;
            session.notify(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
            await waitForPublish(session, uri, onLine(phpLintLine(disk)), 10000, from, 'with the error on disk again');
            assert.strictEqual(fs.readFileSync(folder.path('edited.php'), 'utf8'), disk);
        });
    });

test('texts of quorvale/didReadFile are parsed without the disk, and counted in the load status once they parse',
    { timeout: 45000 }, async (t) => {
        if (!havePhp(t)) return;
        await withWorkspace({ 'kept.php': '<?php\necho 1;\n' }, {}, async (session, folder) => {
            const loaded = await waitForLoad(session, 20000);
            assert.strictEqual(loaded.totalFiles, 1, JSON.stringify(loaded));
            const broken = '<?php\nfunction f( {\n}\n';
            const uri = folder.uriOf('virtual/never-on-disk.php');
            const clean = folder.uriOf('virtual/clean.php');
            assert.ok(!fs.existsSync(folder.path('virtual')));
            const from = session.notifications.length;
            session.notify('quorvale/didReadFile', {
                files: [{ uri, content: broken }, { uri: clean, content: '<?php\necho 2;\n' }],
            });
            await waitForPublish(session, uri, onLine(phpLintLine(broken)), 20000, from, 'with its error');
            const answered = await workspaceDiagnostics(session);
            assert.ok(onLine(phpLintLine(broken))(answered.get(uri) || []), JSON.stringify([...answered]));
            assert.ok(!answered.has(clean));
            await expectNotification(session, (n) => n.method === LOAD_STATUS && n.params.totalFiles === 2 &&
                !n.params.isLoadPending, 20000, from, 'load status counting the text that parses');
        });
    });

test('links to the folder itself, to its ancestors and twice to one folder end the load with each file counted once',
    { timeout: 45000 }, async () => {
        const outside = makeFolder({ 'lib/e.php': '<?php\necho 1;\n' });
        const files = { 'a.php': '<?php\necho 1;\n', 'sub/b.php': '<?php\necho 1;\n', 'sub/deeper/c.php': '<?php\n' };
        const links = {
            self: '.', 'sub/up': '..', 'sub/deeper/top': '../..', alias: 'sub/deeper',
            outside: outside.path('lib'), 'sub/again': outside.path('lib'),
        };
        try {
            await withWorkspace(files, links, async (session, folder) => {
                assert.strictEqual(countedFiles(folder.root).length, 4);
                const loaded = await waitForLoad(session, 20000);
                assert.strictEqual(loaded.totalFiles, 4, JSON.stringify(loaded));
                // No later status may count a second visit.
                return () => {
                    for (const s of loadStatuses(session).filter((s) => !s.isLoadPending))
                        assert.strictEqual(s.totalFiles, 4, JSON.stringify(loadStatuses(session)));
                };
            });
        } finally {
            outside.dispose();
        }
    });

// The status that ends a load goes out as the load ends; the ones in between
// come at most once a second. (Before, the last one waited for the next
// second's tick: a folder of one file was reported loaded 2 s after
// "initialized". The bound here leaves room for a loaded machine.)
test('a load reports its end at once, and the statuses during a load at most once a second',
    { timeout: 60000 }, async () => {
        // The arrival of the status that ends the load, after "initialized".
        const doneAfter = (session) => {
            const done = loadStatuses(session).find((s) => !s.isLoadPending && s.pendingParse === 0);
            return done.time - session.initializedAt;
        };
        await withWorkspace({ 'one.php': '<?php\nfunction one() {}\n' }, {}, async (session) => {
            const loaded = await waitForLoad(session, 20000);
            assert.strictEqual(loaded.totalFiles, 1);
            const ms = doneAfter(session);
            console.log(`  one file: load done ${ms.toFixed(1)} ms after "initialized"`);
            assert.ok(ms < 1000, `the load of one file was reported done ${ms} ms after "initialized"`);
        });
        const many = {};
        for (let i = 0; i < 3000; ++i) many[`d${i % 30}/f${i}.php`] = `<?php\nclass C${i} { function f${i}() {} }\n`;
        await withWorkspace(many, {}, async (session) => {
            const loaded = await waitForLoad(session, 50000);
            assert.strictEqual(loaded.totalFiles, 3000);
            const ms = doneAfter(session);
            const during = loadStatuses(session).filter((s) => s.isLoadPending && s.time - session.initializedAt < ms);
            for (let i = 1; i < during.length; ++i)
                assert.ok(during[i].time - during[i - 1].time >= 500,
                    `statuses ${during[i].time - during[i - 1].time} ms apart`);
            console.log(`  3000 files: load done ${ms.toFixed(1)} ms after "initialized", ` +
                `${during.length} statuses before`);
        });
    });
