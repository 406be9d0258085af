'use strict';
// The semantic diagnostics of the real server: the analysis of open and of
// never-opened files, their severities and tags, the .editorconfig keys, and
// the re-analysis of other files when declarations change.
const test = require('node:test');
const assert = require('node:assert');
const { rpc } = require('./lspSession');
const {
    makeFolder, withSession, waitForLoad, waitForPublish, workspaceDiagnostics,
} = require('./workspace');

const ALL_FILES = { 'php.problems.scope': 'workspace' };
const withCode = (code) => (diagnostics) => diagnostics.some((d) => d.code === code);
const withoutCode = (code) => (diagnostics) => !diagnostics.some((d) => d.code === code);
const pick = (diagnostics, code) => diagnostics.filter((d) => d.code === code);

async function withFolder(files, settings, body) {
    const folder = makeFolder(files);
    try {
        await withSession([folder.root], settings, (session) => body(session, folder));
    } finally {
        folder.dispose();
    }
}

// Each row: an open file's text, the code it must show on `line` (1-based)
// with that LSP severity and tags, and a text that clears it.
const ROWS = [
    { code: 'PHP0419', text: '<?php\nfunction f() {\n    return 1;\n    echo 2;\n}\n', line: 4, severity: 4, tags: [1],
        fixed: '<?php\nfunction f() {\n    return 1;\n}\n' },
    { code: 'PHP0417', text: '<?php\nnope();\n', line: 2, severity: 2, tags: undefined,
        fixed: '<?php\nstrlen("a");\n' },
    { code: 'PHP0421', text: '<?php\nfunction f() {\n    $unused = 1;\n}\n', line: 3, severity: 4, tags: [1],
        fixed: '<?php\nfunction f() {\n    return 1;\n}\n' },
    { code: 'PHP0423', text: '<?php\nfunction g($a) { return $a; }\ng();\n', line: 3, severity: 2, tags: undefined,
        fixed: '<?php\nfunction g($a) { return $a; }\ng(1);\n' },
    { code: 'PHP0405', text: '<?php\nfunction f(): int {\n    if (rand()) { return 1; }\n}\n', line: 2, severity: 2,
        tags: undefined, fixed: '<?php\nfunction f(): int {\n    return 1;\n}\n' },
    { code: 'PHP0413', text: '<?php\nclass A {}\nnew Nope();\n', line: 3, severity: 2, tags: undefined,
        fixed: '<?php\nclass A {}\nnew A();\n' },
    { code: 'PHP0414', text: '<?php\nclass A { const B = 1; }\necho A::C;\n', line: 3, severity: 2, tags: undefined,
        fixed: '<?php\nclass A { const B = 1; }\necho A::B;\n' },
    { code: 'PHP0415', text: '<?php\nconst A = 1;\necho NOPE;\n', line: 3, severity: 2, tags: undefined,
        fixed: '<?php\nconst A = 1;\necho A;\n' },
    { code: 'PHP0416', text: '<?php\nclass A { public $p;\n    function m() { return $this->nope; } }\n', line: 3,
        severity: 2, tags: undefined, fixed: '<?php\nclass A { public $p;\n    function m() { return $this->p; } }\n' },
    { code: 'PHP0418', text: '<?php\nclass A { function m() {} }\n(new A)->n();\n', line: 3, severity: 2,
        tags: undefined, fixed: '<?php\nclass A { function m() {} }\n(new A)->m();\n' },
    { code: 'PHP0404', text: '<?php\nfunction f() {\n    $i = 1; $i->m();\n}\n', line: 3, severity: 2,
        tags: undefined, fixed: '<?php\nfunction f() {\n    $i = new stdClass; return $i;\n}\n' },
    { code: 'PHP0406', text: '<?php\nfunction f(int $i) {}\nf(\'abc\');\n', line: 3, severity: 2, tags: undefined,
        fixed: '<?php\nfunction f(int $i) {}\nf(1);\n' },
    { code: 'PHP0408', text: '<?php\nfunction f(): int {\n    return \'abc\';\n}\n', line: 3, severity: 2,
        tags: undefined, fixed: '<?php\nfunction f(): int {\n    return 1;\n}\n' },
    { code: 'PHP7101', text: '<?php\nnamespace N;\nuse Foo\\Bar;\necho 1;\n', line: 3, severity: 4, tags: [1],
        fixed: '<?php\nnamespace N;\necho 1;\n' },
];

test('an open file shows each analysis code on its line with its severity and tags; fixing the text clears it',
    { timeout: 90000 }, async () => {
        await withFolder({ 'placeholder.php': '<?php\necho 1;\n' }, {}, async (session, folder) => {
            await waitForLoad(session, 30000);
            for (const [index, row] of ROWS.entries()) {
                const uri = folder.uriOf(`open${index}.php`);
                const from = session.notifications.length;
                session.open(uri, row.text);
                const published = await waitForPublish(session, uri, withCode(row.code), 20000, from, row.code);
                const [d] = pick(published.diagnostics, row.code);
                assert.strictEqual(d.range.start.line + 1, row.line, JSON.stringify(d));
                assert.strictEqual(d.severity, row.severity, JSON.stringify(d));
                assert.deepStrictEqual(d.tags, row.tags, JSON.stringify(d));
                assert.strictEqual(d.source, 'PHP');
                const edited = session.notifications.length;
                session.change(uri, 2, [{ text: row.fixed }]);
                await waitForPublish(session, uri, withoutCode(row.code), 20000, edited, `${row.code} cleared`);
            }
        });
    });

test('.editorconfig severities: a code key, "none" as an untagged hint or nothing, the general key, and an edit ' +
    'of the file republishes', { timeout: 90000 }, async () => {
    const text = '<?php\nclass A { function m() { return $this->nope; } }\nfunction f() {\n    $unused = 1;\n}\n' +
        'nope();\n';
    const config = (lines) => `root = true\n\n[*.php]\n${lines.join('\n')}\n`;
    await withFolder({ '.editorconfig': config(['php_diagnostic_php0416 = error']), 'a.php': text }, {},
        async (session, folder) => {
            await waitForLoad(session, 30000);
            const uri = folder.uriOf('a.php');
            let from = session.notifications.length;
            session.open(uri, text);
            let published = await waitForPublish(session, uri, withCode('PHP0416'), 20000, from, 'PHP0416');
            assert.strictEqual(pick(published.diagnostics, 'PHP0416')[0].severity, 1);

            const edits = [
                [['php_diagnostic_php0416 = none', 'php_diagnostic_php0421 = none'], (ds) => {
                    const [field] = pick(ds, 'PHP0416');
                    return field && field.severity === 4 && field.tags === undefined &&
                        pick(ds, 'PHP0421').length === 0;
                }],
                [['php_diagnostic = error'], (ds) => pick(ds, 'PHP0417').some((d) => d.severity === 1) &&
                    pick(ds, 'PHP0416').some((d) => d.severity === 1)],
            ];
            for (const [lines, shows] of edits) {
                from = session.notifications.length;
                folder.write('.editorconfig', config(lines));
                session.notify('workspace/didChangeWatchedFiles',
                    { changes: [{ uri: folder.uriOf('.editorconfig'), type: 2 }] });
                published = await waitForPublish(session, uri, shows, 20000, from, `with ${lines.join(', ')}`);
            }
        });
});

test('a suppress tag before a class turns its own diagnostics of that code into untagged hints, not those of ' +
    'other classes', { timeout: 60000 }, async () => {
    const text = '<?php\n/** @suppress PHP0416 */\nclass A {\n    function m() { return $this->nope; }\n}\n' +
        'class B {\n    function m() { return $this->nope; }\n}\n';
    await withFolder({ 'placeholder.php': '<?php\necho 1;\n' }, {}, async (session, folder) => {
        await waitForLoad(session, 30000);
        const uri = folder.uriOf('s.php');
        session.open(uri, text);
        const published = await waitForPublish(session, uri, (ds) => pick(ds, 'PHP0416').length === 2, 20000, 0,
            'both PHP0416');
        const [inA, inB] = pick(published.diagnostics, 'PHP0416').sort((x, y) => x.range.start.line - y.range.start.line);
        assert.deepStrictEqual([inA.range.start.line + 1, inA.severity, inA.tags], [4, 4, undefined]);
        assert.deepStrictEqual([inB.range.start.line + 1, inB.severity], [7, 2]);
    });
});

test('with the whole workspace in scope a closed file is analysed and re-analysed when a declaration it uses ' +
    'changes; vendor files are left out of that', { timeout: 120000 }, async () => {
    const lib = '<?php\nclass Lib {\n    function m() {}\n    function two($a) {}\n}\n';
    const caller = '<?php\nuse Some\\Unused;\nfunction use_lib(Lib $l) {\n    $l->m();\n    $l->two(1);\n}\nnope();\n';
    await withFolder({ 'lib.php': lib, 'caller.php': caller, 'vendor/pkg/v.php': caller }, ALL_FILES,
        async (session, folder) => {
            await waitForLoad(session, 30000);
            const closed = folder.uriOf('caller.php');
            const vendor = folder.uriOf('vendor/pkg/v.php');
            const first = await waitForPublish(session, closed, withCode('PHP0417'), 30000, 0,
                'analysed though never opened');
            // Unused use directives are reported in open files only.
            assert.ok(withoutCode('PHP7101')(first.diagnostics), JSON.stringify(first));
            const answered = await workspaceDiagnostics(session);
            assert.ok(withCode('PHP0417')(answered.get(closed) || []), JSON.stringify([...answered]));
            const opened = folder.uriOf('opened.php');
            session.open(opened, caller);
            await waitForPublish(session, opened, withCode('PHP7101'), 20000, 0, 'PHP7101 once open');

            // The vendor copy, opened once and closed again, has its own list.
            let from = session.notifications.length;
            session.open(vendor, caller);
            await waitForPublish(session, vendor, withCode('PHP0417'), 20000, from, 'the vendor file while open');
            from = session.notifications.length;
            session.notify(rpc.DidCloseTextDocumentNotification.type, { textDocument: { uri: vendor } });
            await waitForPublish(session, vendor, withCode('PHP0417'), 20000, from, 'the vendor file read again');

            const libUri = folder.uriOf('lib.php');
            session.open(libUri, lib);
            from = session.notifications.length;
            session.change(libUri, 2, [{ text: lib.replace('function m()', 'function renamed()') }]);
            const started = Date.now();
            await waitForPublish(session, closed, withCode('PHP0418'), 15000, from, 'UnknownMethod after the rename');
            assert.ok(Date.now() - started <= 15000);
            const renamedAt = from;

            from = session.notifications.length;
            session.change(libUri, 3, [{ text: lib }]);
            await waitForPublish(session, closed, withoutCode('PHP0418'), 15000, from, 'cleared after renaming back');

            from = session.notifications.length;
            session.change(libUri, 4, [{ text: lib.replace('function m()', 'function m($required)') }]);
            await waitForPublish(session, closed, withCode('PHP0423'), 15000, from, 'MandatoryParametersMissing');
            // The vendor copy is not analysed again for changes outside vendor/.
            return () => assert.ok(!session.notifications.slice(renamedAt).some((n) =>
                n.method === 'textDocument/publishDiagnostics' && n.params.uri === vendor &&
                (withCode('PHP0418')(n.params.diagnostics) || withCode('PHP0423')(n.params.diagnostics))));
        });
});

test('the message of a call through another file follows that file: Foo::m(), then Bar::m(), then nothing',
    { timeout: 120000 }, async () => {
        const b = (type) => `<?php\nclass Foo {}\nclass Bar {}\nclass Baz { function m() {} }\n` +
            `function g(): ${type} { return new ${type}(); }\n`;
        const a = '<?php\ng()->m();\n';
        await withFolder({ 'a.php': a, 'b.php': b('Foo') }, {}, async (session, folder) => {
            await waitForLoad(session, 30000);
            const aUri = folder.uriOf('a.php');
            const bUri = folder.uriOf('b.php');
            const says = (text) => (ds) => pick(ds, 'PHP0418').some((d) => d.message.includes(text));
            session.open(aUri, a);
            await waitForPublish(session, aUri, says('Foo::m()'), 20000, 0, '"Foo::m()"');
            session.open(bUri, b('Foo'));
            let from = session.notifications.length;
            session.change(bUri, 2, [{ text: b('Bar') }]);
            await waitForPublish(session, aUri, says('Bar::m()'), 20000, from, '"Bar::m()"');
            from = session.notifications.length;
            session.change(bUri, 3, [{ text: b('Baz') }]);
            await waitForPublish(session, aUri, withoutCode('PHP0418'), 20000, from, 'cleared by Baz');
        });
    });

test('at php.version 7.4 a union-typed parameter is an unsupported construct', { timeout: 60000 }, async () => {
    await withFolder({ 'a.php': '<?php\necho 1;\n' }, { 'php.version': '7.4' }, async (session, folder) => {
        await waitForLoad(session, 30000);
        const uri = folder.uriOf('u.php');
        session.open(uri, '<?php\nfunction f(int|string $a) { return $a; }\n');
        const published = await waitForPublish(session, uri, (ds) => ds.some((d) => /union types/.test(d.message)),
            20000, 0, 'UnsupportedConstruct "union types"');
        const [d] = published.diagnostics.filter((x) => /union types/.test(x.message));
        assert.match(d.message, /8\.0/);
    });
});

test('removing the folder while its files are analysed leaves them published empty', { timeout: 120000 },
    async () => {
        const files = {};
        for (let i = 0; i < 200; ++i) files[`f${i}.php`] = `<?php\nfunction f${i}() { nope${i}(); }\n`;
        await withFolder(files, ALL_FILES, async (session, folder) => {
            await waitForLoad(session, 30000);
            await waitForPublish(session, folder.uriOf('f0.php'), withCode('PHP0417'), 30000, 0, 'analysed');
            const from = session.notifications.length;
            session.notify(rpc.DidChangeWorkspaceFoldersNotification.type,
                { event: { added: [], removed: [{ uri: folder.uri, name: folder.name }] } });
            for (let i = 0; i < 200; i += 40) {
                await waitForPublish(session, folder.uriOf(`f${i}.php`), (ds) => ds.length === 0, 30000, from,
                    'empty once the folder went');
            }
            return () => {
                // Once a file was published empty, no list of it follows.
                for (let i = 0; i < 200; ++i) {
                    const uri = folder.uriOf(`f${i}.php`);
                    const later = session.notifications.slice(from).filter((n) =>
                        n.method === 'textDocument/publishDiagnostics' && n.params.uri === uri);
                    const emptyAt = later.findIndex((n) => n.params.diagnostics.length === 0);
                    if (emptyAt >= 0)
                        assert.ok(later.slice(emptyAt).every((n) => n.params.diagnostics.length === 0), uri);
                }
            };
        });
    });
