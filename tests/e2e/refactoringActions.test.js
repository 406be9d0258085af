'use strict';
// The refactoring actions through the real server and client: each known
// action offered at its fixture's caret with its title and kind, applied as
// the editor applies it (its edit, then its command, whose edit the server
// sends back), giving the expected text, which PHP accepts and which prints
// what the original printed. The quick fixes of analysis diagnostics, the
// actions that must not be offered, and the sound texts of a few rewrites.
//
// Fixtures: fixtures/refactoring/<group>/<name>.php, the caret marked by
// "/*|*/" (removed before use), the expected text in <name>.expected.php;
// the quick fixes' workspace is fixtures/refactoring/fixes, their expected
// texts under fixes.expected.
// QV_UPDATE_EXPECTED=1 rewrites the expected texts from what the server gives.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { withSession, waitForLoad, waitForPublish, request } = require('./workspace');
const { copyWorkspace, workspaceAt, applyWorkspaceEdit, answerEditRequests, nextEditRequest, syncEditor } =
    require('./workspaceEdits');
const { phpLint, havePhp } = require('./phpLint');
const { runTexts } = require('./phpPrograms');

const FIXTURES = path.join(__dirname, 'fixtures', 'refactoring');
const MARK = '/*|*/';
const SELECTION = ['/*[*/', '/*]*/'];
const HINT = 'PHP7103';
const UPDATE = process.env.QV_UPDATE_EXPECTED === '1';

function positionAt(text, at) {
    const before = text.slice(0, at).split('\n');
    return { line: before.length - 1, character: before[before.length - 1].length };
}

// The fixture's text without its marks, and the marked caret ("/*|*/") or
// selection ("/*[*/" to "/*]*/") as `caret` and `range`.
function readFixture(group, name) {
    const raw = fs.readFileSync(path.join(FIXTURES, group, `${name}.php`), 'utf8');
    const at = raw.indexOf(MARK);
    if (at >= 0) {
        const caret = positionAt(raw, at);
        return { text: raw.slice(0, at) + raw.slice(at + MARK.length), caret, range: { start: caret, end: caret } };
    }
    const start = raw.indexOf(SELECTION[0]);
    const end = raw.indexOf(SELECTION[1]);
    assert.ok(start >= 0 && end > start, `${group}/${name}.php has no caret or selection mark`);
    const text = raw.slice(0, start) + raw.slice(start + SELECTION[0].length, end) + raw.slice(end + SELECTION[1].length);
    const range = { start: positionAt(text, start), end: positionAt(text, end - SELECTION[0].length) };
    return { text, caret: range.start, range };
}

function expectedText(group, name, actual) {
    const file = path.join(FIXTURES, group, `${name}.expected.php`);
    if (UPDATE && actual !== undefined) fs.writeFileSync(file, actual);
    return fs.readFileSync(file, 'utf8');
}

// The known actions of the registry (and the quick fix of PHP7102), by the
// row of the table of known actions: the fixture is named after the action.
// `php` names the version whose syntax the result needs; `ini` the settings
// the original needs to run.
const KNOWN = [
    { row: 15, name: 'ShortArraySyntax', title: 'Short array syntax []' },
    { row: 16, name: 'ToStringInterpolation', title: 'Convert to string interpolation' },
    { row: 17, name: 'ToStringCast', title: 'Convert to string cast' },
    { row: 18, name: 'SimplifyWithNullSafe', title: 'Simplify with ?->' },
    { row: 19, name: 'SimplifyWithShortTernaryOperator', title: 'Simplify with ?:' },
    { row: 20, name: 'SimplifyWithNullCoalescingOperator', title: 'Simplify with ??' },
    { row: 21, name: 'AddConstType', title: 'Typed constant float A', php: '8.3' },
    { row: 22, name: 'ReplaceWithStrictNullEqual', title: 'replace with !== null' },
    { row: 23, name: 'ReplaceWithConst', title: 'const QV_23' },
    { row: 24, name: 'ReplaceWithJsonValidate', title: 'json_validate', php: '8.3' },
    { row: 25, name: 'ReplaceWithSwitch', title: 'Convert to switch' },
    { row: 26, name: 'ReplaceWithSimpleNamespace', title: 'Convert to simple namespace syntax' },
    { row: 27, name: 'ReplaceWithArrowFn', title: 'Convert to arrow function' },
    { row: 28, name: 'ReplaceWithCallableSyntax', title: 'Convert to callable syntax' },
    { row: 29, name: 'ReplaceWithSpread', title: 'replace with array spread operator' },
    { row: 30, name: 'RemoveParentheses', title: 'Remove unnecessary parentheses', code: 'PHP7102' },
    { row: 31, name: 'ReplaceWithClassPseudoConst', title: 'Qv31::class' },
    { row: 32, name: 'SwitchToMatch', title: 'Convert switch to match' },
    { row: 33, name: 'SimplifyWithCompoundAssign', title: 'Simplify with +=' },
    { row: 34, name: 'SimplifyWithIncDec', title: 'Simplify with ++' },
    { row: 35, name: 'ReplaceWithConditionalExpression', title: 'Replace with ?:' },
    { row: 36, name: 'RemoveRedundantClosingTag', title: 'Remove redundant closing tag ?>' },
    { row: 37, name: 'ReplaceShorthandOpeningTag', title: 'Replace shorthand syntax <?', ini: { short_open_tag: '1' } },
    { row: 38, name: 'UppercaseMagicConstant', title: 'Uppercase magic constant __LINE__' },
    { row: 39, name: 'LowercaseClassPseudoConst', title: 'Replace with lowercased ::class' },
];

// Rewrites that once broke their program: the text they give now.
const SOUND = [
    { name: 'closing_tag_after_closure', title: 'Remove redundant closing tag ?>' },
    { name: 'namespace_with_strings', title: 'Convert to simple namespace syntax' },
];

// Places where an action would change what the program does: not offered.
const ABSENT = [
    { name: 'json_decode_without_throw', title: 'json_validate' },
    { name: 'switch_without_default', title: 'Convert switch to match' },
    { name: 'closure_using_reference', title: 'Convert to arrow function' },
];

const summary = (actions) => (actions || []).map((a) => `${a.title} [${a.kind}]`);

// Opens each fixture of `rows` in one session and applies the action the row
// names, as the editor does: the edit, then the command (the server answers
// it with "workspace/applyEdit", which the client applies). Answers per row
// { before, after, offered } and checks the title's kind and diagnostic.
async function applyAll(group, rows, php = '8.2') {
    const ws = workspaceAt(fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-actions-'))));
    const results = [];
    try {
        await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus'], 'php.version': php },
            async (session) => {
                answerEditRequests(session, ws.files);
                await waitForLoad(session, 60000);
                const versions = new Map();
                for (const row of rows) {
                    const { text, caret } = readFixture(group, row.name);
                    const uri = ws.uriOf(`${row.name}.php`);
                    fs.writeFileSync(ws.path(`${row.name}.php`), text);
                    ws.files.opened.set(uri, text);
                    versions.set(uri, 1);
                    const from = session.notifications.length;
                    session.open(uri, text);
                    // A quick fix needs its diagnostic; the refactorings look at the tree alone.
                    if (row.code)
                        await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === row.code), 60000, from,
                            row.code);
                    const actions = await request(session, 'textDocument/codeAction', {
                        textDocument: { uri }, range: { start: caret, end: caret }, context: { diagnostics: [] },
                    });
                    const action = (actions || []).find((a) => a.title === row.title);
                    const result = { row, before: text, offered: summary(actions), action };
                    results.push(result);
                    if (!action) continue;
                    const applied = applyWorkspaceEdit(action.edit, ws.files);
                    syncEditor(session, ws.files, applied, versions);
                    if (action.command) {
                        const sent = session.requests.length;
                        await request(session, 'workspace/executeCommand',
                            { command: action.command.command, arguments: action.command.arguments });
                        if (action.command.command === 'quorvale:formatCode') {
                            const formatted = await nextEditRequest(session, 'workspace/applyEdit', sent);
                            syncEditor(session, ws.files, formatted.applied, versions);
                        }
                    }
                    result.after = ws.files.read(uri);
                }
            });
    } finally {
        ws.dispose();
    }
    return results;
}

// Runs the originals and the results of `results` (one PHP process per list
// and version) and checks that each result prints what its original printed.
function comparePrograms(results) {
    const byVersion = new Map();
    for (const r of results.filter((r) => r.after !== undefined)) {
        const key = JSON.stringify([r.row.php || '8.2', r.row.ini || {}]);
        if (!byVersion.has(key)) byVersion.set(key, []);
        byVersion.get(key).push(r);
    }
    for (const [key, list] of byVersion) {
        const [version, ini] = JSON.parse(key);
        const before = runTexts(list.map((r) => r.before), version, ini);
        const after = runTexts(list.map((r) => r.after), version, ini);
        assert.ok(before && after, `no PHP ${version} to run the programs`);
        list.forEach((r, i) => {
            assert.notStrictEqual(before[i], undefined, `${r.row.name}: the original did not run`);
            assert.doesNotMatch(before[i], /\[uncaught\]|\[diagnostic\]/, `${r.row.name}: the original fails`);
            assert.doesNotMatch(after[i], /\[uncaught\] ParseError/, `${r.row.name} under PHP ${version}:\n${r.after}`);
            assert.strictEqual(after[i], before[i], `${r.row.name} under PHP ${version}:\n${r.after}`);
        });
    }
}

test('every known action of the registry is offered at its caret, applied by the client, and keeps its program',
    { timeout: 200000 }, async (t) => {
        if (!havePhp(t)) return;
        const results = [
            ...await applyAll('actions', KNOWN.filter((r) => r.php !== '8.3')),
            ...await applyAll('actions', KNOWN.filter((r) => r.php === '8.3'), '8.3'),
        ];
        for (const { row, action, offered, before, after } of results) {
            const label = `row ${row.row} ${row.name}`;
            assert.ok(action, `${label}: not offered; offered ${JSON.stringify(offered)}`);
            // Refactorings reach the editor as fixes of their hint diagnostic.
            assert.strictEqual(action.kind, 'quickfix', label);
            assert.deepStrictEqual(action.diagnostics.map((d) => d.code), [row.code || HINT], label);
            assert.notStrictEqual(after, before, label);
            assert.strictEqual(after, expectedText('actions', row.name, after), label);
            // PHP 8.2 cannot read what needs 8.3: the run under 8.3 finds its syntax errors.
            if (!row.php) assert.strictEqual(phpLint(after), null, `${label}:\n${after}`);
        }
        comparePrograms(results);
    });

test('rewrites that once broke their program give the sound text, and actions that would change it are absent',
    { timeout: 120000 }, async (t) => {
        if (!havePhp(t)) return;
        const sound = await applyAll('mends', SOUND);
        for (const { row, action, offered, after } of sound) {
            assert.ok(action, `${row.name}: not offered; offered ${JSON.stringify(offered)}`);
            assert.strictEqual(after, expectedText('mends', row.name, after), row.name);
            assert.strictEqual(phpLint(after), null, `${row.name}:\n${after}`);
        }
        comparePrograms(sound);
        const absent = await applyAll('mends', ABSENT);
        for (const { row, offered } of absent) {
            assert.ok(!offered.some((o) => o.startsWith(`${row.title} [`)), `${row.name}: ${JSON.stringify(offered)}`);
            // The caret is on the element: the hint of some other action may be there, but not this one.
        }
    });

// One fixture per class of analysis diagnostic that has quick fixes.
const FIXES = [
    { file: 'unknown_property.php', code: 'PHP0416', title: 'Did you mean width?' },
    { file: 'deprecated_construct.php', code: 'PHP6403', title: "mb_convert_encoding(\"\\xE9\", 'UTF-8', 'ISO-8859-1')" },
    { file: 'too_many_args.php', code: 'PHP0443', title: 'Remove unnecessary arguments' },
    { file: 'implicitly_nullable.php', code: 'PHP6410', title: 'The explicit nullable type must be used.' },
    { file: 'unnecessary_parentheses.php', code: 'PHP7102', title: 'Remove unnecessary parentheses' },
    { file: 'src/Wrong.php', code: 'PHP6609', title: "Rename class 'Right' to 'Wrong'" },
];

test('the quick fix of each class of diagnostic gives PHP\'s accepted text and the diagnostic goes away',
    { timeout: 120000 }, async (t) => {
        if (!havePhp(t)) return;
        const ws = copyWorkspace(path.join(FIXTURES, 'fixes'));
        try {
            // Composer's autoload rules on for the class name of its folder;
            // PHP 8.4 for the deprecation of implicitly nullable parameters.
            await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus'], 'php.version': '8.4' },
                async (session) => {
                    await waitForLoad(session, 60000);
                    const versions = new Map();
                    for (const fix of FIXES) {
                        const uri = ws.uriOf(fix.file);
                        const text = ws.files.read(uri);
                        ws.files.opened.set(uri, text);
                        versions.set(uri, 1);
                        const from = session.notifications.length;
                        session.open(uri, text);
                        const published = await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === fix.code),
                            60000, from, fix.code);
                        const diagnostic = published.diagnostics.find((d) => d.code === fix.code);
                        const actions = await request(session, 'textDocument/codeAction', {
                            textDocument: { uri }, range: diagnostic.range, context: { diagnostics: [diagnostic] },
                        });
                        const action = (actions || []).find((a) => a.title === fix.title);
                        assert.ok(action, `${fix.file}: ${JSON.stringify(summary(actions))}`);
                        assert.strictEqual(action.kind, 'quickfix', fix.file);
                        const changed = session.notifications.length;
                        const applied = applyWorkspaceEdit(action.edit, ws.files);
                        syncEditor(session, ws.files, applied, versions);
                        const after = ws.files.read(uri);
                        const name = fix.file.replace(/\.php$/, '');
                        const file = path.join(FIXTURES, 'fixes.expected', `${name}.php`);
                        if (UPDATE) {
                            fs.mkdirSync(path.dirname(file), { recursive: true });
                            fs.writeFileSync(file, after);
                        }
                        assert.strictEqual(after, fs.readFileSync(file, 'utf8'), fix.file);
                        assert.strictEqual(phpLint(after), null, `${fix.file}:\n${after}`);
                        await waitForPublish(session, uri, (ds) => !ds.some((d) => d.code === fix.code), 60000,
                            changed, `without ${fix.code}`);
                    }
                }, []);
        } finally {
            ws.dispose();
        }
    });

test('row 40: the override stubs of a class come through "quorvale/implementOverridesResolve" and keep its program',
    { timeout: 120000 }, async (t) => {
        if (!havePhp(t)) return;
        const ws = workspaceAt(fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-overrides-'))));
        try {
            await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus'] }, async (session) => {
                await waitForLoad(session, 60000);
                const name = 'ImplementMethodOverride';
                const { text, caret } = readFixture('actions', name);
                const uri = ws.uriOf(`${name}.php`);
                fs.writeFileSync(ws.path(`${name}.php`), text);
                session.open(uri, text);
                const actions = await request(session, 'quorvale/implementOverridesResolve',
                    { document: { uri }, range: { start: caret, end: caret }, FQN: 'Qv40' });
                const action = (actions || []).find((a) => a.title === 'Implement Qv40Base::greet');
                assert.ok(action, JSON.stringify(summary(actions)));
                assert.strictEqual(action.kind, 'quickfix');
                applyWorkspaceEdit(action.edit, ws.files);
                const after = ws.files.read(uri);
                assert.strictEqual(after, expectedText('actions', name, after));
                assert.strictEqual(phpLint(after), null, after);
                comparePrograms([{ row: { name }, before: text, after }]);
                // A name that no class of the range has is an error.
                await assert.rejects(request(session, 'quorvale/implementOverridesResolve',
                    { document: { uri }, range: { start: caret, end: caret }, FQN: 'Qv40Base\\Missing' }));
            });
        } finally {
            ws.dispose();
        }
    });

test('"Implement abstracts" on a class missing two abstract methods writes both stubs through its command',
    { timeout: 120000 }, async (t) => {
        if (!havePhp(t)) return;
        const ws = copyWorkspace(path.join(FIXTURES, 'fixes'));
        try {
            await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus'] }, async (session) => {
                answerEditRequests(session, ws.files);
                await waitForLoad(session, 60000);
                const uri = ws.uriOf('missing_abstracts.php');
                const text = ws.files.read(uri);
                ws.files.opened.set(uri, text);
                const versions = new Map([[uri, 1]]);
                const opened = session.notifications.length;
                session.open(uri, text);
                const published = await waitForPublish(session, uri, (ds) => ds.some((d) => d.code === 'PHP2414'),
                    60000, opened, 'PHP2414');
                const diagnostic = published.diagnostics.find((d) => d.code === 'PHP2414');
                const actions = await request(session, 'textDocument/codeAction',
                    { textDocument: { uri }, range: diagnostic.range, context: { diagnostics: [diagnostic] } });
                const action = (actions || []).find((a) => a.command && a.command.command === 'quorvale:implementabstracts');
                assert.ok(action, JSON.stringify(summary(actions)));
                const sent = session.requests.length;
                const changed = session.notifications.length;
                await request(session, 'workspace/executeCommand',
                    { command: action.command.command, arguments: action.command.arguments });
                const edit = session.requests.slice(sent).find((r) => r.done && r.method.startsWith('workspace/apply')) ||
                    await nextEditRequest(session, 'workspace/applyEdit', sent);
                syncEditor(session, ws.files, edit.applied, versions);
                const after = ws.files.read(uri);
                const file = path.join(FIXTURES, 'fixes.expected', 'missing_abstracts.php');
                if (UPDATE) fs.writeFileSync(file, after);
                assert.strictEqual(after, fs.readFileSync(file, 'utf8'));
                // Both methods, each once.
                assert.strictEqual((after.match(/function area\(float \$scale\): float/g) || []).length, 2, after);
                assert.strictEqual((after.match(/function label\(\): string/g) || []).length, 2, after);
                assert.strictEqual(phpLint(after), null, after);
                await waitForPublish(session, uri, (ds) => !ds.some((d) => d.code === 'PHP2414'), 60000, changed,
                    'without PHP2414');
            });
        } finally {
            ws.dispose();
        }
    });

// The selection visitor and the extraction offer answer rows 1-3 and 12-14;
// a tree without them skips these rows.
const SELECTION_VISITOR = fs.existsSync(path.join(__dirname, '..', '..', 'src', 'services', 'codeactions',
    'CodeActionsVisitor.h'));

// Commands whose edit the server sends back as a request of its own.
const COMMANDED = [
    { row: 1, name: 'OrganizeUses', expected: 'OrganizeUses.SortUses', title: 'Sort Uses',
        only: ['source.organizeImports'], kind: 'source.organizeImports', command: 'quorvale:organizeUses' },
    { row: 2, name: 'OrganizeUses', expected: 'OrganizeUses.RemoveUnusedUses', title: 'Remove Unused Uses',
        kind: 'refactor.inline', command: 'quorvale:organizeUses' },
    { row: 3, name: 'OrganizeUses', expected: 'OrganizeUses.SortAndRemoveUnusedUses',
        title: 'Remove Unused Uses and Sort', only: ['source.sortAndRemoveImports'],
        kind: 'source.sortAndRemoveImports', command: 'quorvale:organizeUses' },
    // The user types a fresh name into the new function's or constant's tab stop.
    { row: 12, name: 'ExtractFunction', title: 'Extract function', kind: 'refactor.extract',
        command: 'quorvale:extractfn', fresh: 'qvExtracted12' },
    { row: 13, name: 'ExtractConstant', expected: 'ExtractConstant.Expression', title: 'Extract constant',
        kind: 'refactor.extract', command: 'quorvale:extractfn', fresh: 'QV_EXTRACTED_13' },
    { row: 14, name: 'ExtractConstant', expected: 'ExtractConstant.All', title: 'Extract constant and replace',
        kind: 'refactor.extract', command: 'quorvale:extractfn', fresh: 'QV_EXTRACTED_14' },
];

test('rows 1-3 and 12-14: organise uses and extraction of a selection, through their commands',
    { timeout: 200000, skip: SELECTION_VISITOR ? false : 'the selection visitor is not in this tree' }, async (t) => {
        if (!havePhp(t)) return;
        const results = [];
        for (const row of COMMANDED) {
            const ws = workspaceAt(fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-commanded-'))));
            try {
                await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus', 'workspace/applySnippet',
                    'workspace/applyExtractMethod'] }, async (session) => {
                    answerEditRequests(session, ws.files, { names: () => (row.fresh ? { 1: row.fresh } : {}) });
                    await waitForLoad(session, 60000);
                    const { text, range } = readFixture('actions', row.name);
                    const uri = ws.uriOf(`${row.name}.php`);
                    fs.writeFileSync(ws.path(`${row.name}.php`), text);
                    ws.files.opened.set(uri, text);
                    session.open(uri, text);
                    const actions = await request(session, 'textDocument/codeAction', { textDocument: { uri }, range,
                        context: { diagnostics: [], ...(row.only ? { only: row.only } : {}) } });
                    const action = (actions || []).find((a) => a.title === row.title);
                    const label = `row ${row.row} ${row.title}`;
                    assert.ok(action, `${label}: offered ${JSON.stringify(summary(actions))}`);
                    assert.strictEqual(action.kind, row.kind, label);
                    assert.strictEqual(action.command && action.command.command, row.command, label);
                    const sent = session.requests.length;
                    await request(session, 'workspace/executeCommand',
                        { command: action.command.command, arguments: action.command.arguments });
                    const method = row.command === 'quorvale:extractfn' ? 'workspace/applyExtractMethod' :
                        'workspace/applyEdit';
                    await nextEditRequest(session, method, sent);
                    const after = ws.files.read(uri);
                    assert.strictEqual(after, expectedText('actions', row.expected || row.name, after), label);
                    assert.strictEqual(phpLint(after), null, `${label}:\n${after}`);
                    if (row.fresh) assert.ok(after.includes(row.fresh), `${label}: the fresh name is missing`);
                    results.push({ row: { name: `${row.row} ${row.name}` }, before: text, after });
                });
            } finally {
                ws.dispose();
            }
        }
        comparePrograms(results);

        // A loop level must stay a literal: no constant for the 2 of `break 2;`.
        const ws = workspaceAt(fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'qv-commanded-'))));
        try {
            await withSession([ws.root], { clientFeatures: ['quorvale/loadStatus', 'workspace/applyExtractMethod'] },
                async (session) => {
                    await waitForLoad(session, 60000);
                    const { text, range } = readFixture('mends', 'break_level_constant');
                    const uri = ws.uriOf('break_level_constant.php');
                    fs.writeFileSync(ws.path('break_level_constant.php'), text);
                    session.open(uri, text);
                    const actions = await request(session, 'textDocument/codeAction',
                        { textDocument: { uri }, range, context: { diagnostics: [] } });
                    assert.ok(!(actions || []).some((a) => a.title.startsWith('Extract constant')),
                        JSON.stringify(summary(actions)));
                });
        } finally {
            ws.dispose();
        }
    });
