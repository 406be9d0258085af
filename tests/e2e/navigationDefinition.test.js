'use strict';
// Definition, type definition and hover of the real server: declarations in
// the Laravel folder, in the document itself, in the PHP manual and in a phar
// archive of the workspace.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');
const { havePhp } = require('./phpLint');
const { LOAD_STATUS, fileUri, makeFolder, markedText, withSession, waitForLoad, request } = require('./workspace');

const FOLDER = '/usr/share/php/Illuminate';
const COLLECTION = `${FOLDER}/Collections/Collection.php`;
const ARGS = ['--composerNodes', 'false'];

// The 0-based line of the first line of `text` that matches `pattern`.
const lineOf = (text, pattern) => text.split('\n').findIndex((line) => pattern.test(line));

const DOCUMENT = markedText([
    '<?php',
    'use Illuminate\\Support\\Collec|tion as Coll;',
    'class Base {',
    '    /** Counts the items. */',
    '    public function count(): int { return 0; }',
    '}',
    'class Local extends Base {',
    '    public function __construct(public int $size = 0) {}',
    '    /** {@inherit|doc} */',
    '    public function count(): int { return 1; }',
    '}',
    '$items = new Co|ll([1, 2]);',
    '$items->ma|p(fn ($x) => $x * 2);',
    '$n = strl|en("x");',
    '$local = new Lo|cal(si|ze: 3);',
]);
const [ALIAS, INHERIT, NEW_COLL, MAP, STRLEN, NEW_LOCAL, NAMED] = DOCUMENT.marks;
const at = (uri, position) => ({ textDocument: { uri }, position });

test('definition and type definition over the Laravel folder', { skip: !fs.existsSync(COLLECTION) }, async () => {
    const collection = fs.readFileSync(COLLECTION, 'utf8');
    const classLine = lineOf(collection, /^class Collection\b/);
    const mapLine = lineOf(collection, /public function map\(callable \$callback\)/);
    const uri = fileUri('/tmp/qv-e2e-definition/main.php');
    await withSession([FOLDER], {}, async (session) => {
        await waitForLoad(session, 180000);
        session.open(uri, DOCUMENT.text);
        const definition = (position) => request(session, 'textDocument/definition', at(uri, position));
        const typeDefinition = (position) => request(session, 'textDocument/typeDefinition', at(uri, position));
        const starts = (locations) => locations.map((l) => `${l.uri}:${l.range.start.line}`);

        // Through the alias, to the class's declaration (its doc comment
        // is not part of it).
        assert.deepStrictEqual(starts(await definition(ALIAS)), [`${fileUri(COLLECTION)}:${classLine}`]);
        assert.deepStrictEqual(starts(await typeDefinition(ALIAS)), [`${fileUri(COLLECTION)}:${classLine}`]);
        // `new` through the alias: the class (the collection has no
        // constructor of its own, its trait's is inherited).
        const created = starts(await definition(NEW_COLL));
        assert.strictEqual(created[0], `${fileUri(COLLECTION)}:${classLine}`);
        // A method of the receiver's type, the flow type of `$items`.
        assert.deepStrictEqual(starts(await definition(MAP)), [`${fileUri(COLLECTION)}:${mapLine}`]);
        // A method is no type.
        assert.deepStrictEqual(await typeDefinition(MAP), []);
        // `new Local`: the class and its constructor; the type only the class.
        assert.deepStrictEqual(starts(await definition(NEW_LOCAL)), [`${uri}:6`, `${uri}:7`]);
        assert.deepStrictEqual(starts(await typeDefinition(NEW_LOCAL)), [`${uri}:6`]);
        // A named argument: the function whose parameter it names.
        assert.deepStrictEqual(starts(await definition(NAMED)), [`${uri}:7`]);
        // "@inheritdoc" jumps to the method whose documentation it takes.
        assert.deepStrictEqual(starts(await definition(INHERIT)), [`${uri}:4`]);

        // A built-in function: its manual page, whose code declares it on
        // the answered line.
        const [manual, ...more] = await definition(STRLEN);
        assert.strictEqual(more.length, 0);
        assert.match(manual.uri, /^phpmanual:\/\/.*strlen\.php$/);
        const code = await session.connection.sendRequest('quorvale/phpManual', { uri: manual.uri });
        const lines = code.split(/\r?\n/);
        assert.match(lines[manual.range.start.line], /^function strlen\(/, code);

        // Nothing at a position that names nothing.
        assert.deepStrictEqual(await definition({ line: 0, character: 0 }), []);
        assert.deepStrictEqual(await request(session, 'textDocument/definition',
            at(fileUri('/tmp/qv-e2e-definition/closed.php'), { line: 0, character: 0 })), []);
    }, ARGS);
});

test('hover as one Markdown text, and as items for a client with "phpx"', { skip: !fs.existsSync(COLLECTION) },
    async () => {
        const uri = fileUri('/tmp/qv-e2e-definition/main.php');
        const hoverOf = async (features) => {
            let answer;
            await withSession([FOLDER], { clientFeatures: [LOAD_STATUS, ...features] }, async (session) => {
                await waitForLoad(session, 180000);
                session.open(uri, DOCUMENT.text);
                answer = {
                    map: await request(session, 'textDocument/hover', at(uri, MAP)),
                    nothing: await request(session, 'textDocument/hover', at(uri, { line: 0, character: 0 })),
                };
            }, ARGS);
            return answer;
        };
        const plain = await hoverOf([]);
        assert.strictEqual(plain.nothing, null);
        // The range is the name under the caret.
        assert.deepStrictEqual(plain.map.range, { start: { line: MAP.line, character: 8 },
            end: { line: MAP.line, character: 11 } });
        assert.strictEqual(plain.map.contents.length, 1);
        assert.match(plain.map.contents[0],
            /^```php\n<\?php \n# Illuminate\\Support\\Collection::map\nfunction map\(callable \$callback\): static\n```\nRun a map over each of the items\./);

        const phpx = await hoverOf(['phpx']);
        assert.deepStrictEqual(phpx.map.range, plain.map.range);
        assert.strictEqual(phpx.map.contents.length, 2);
        assert.deepStrictEqual(phpx.map.contents[0],
            { language: 'phpx', value: '# Illuminate\\Support\\Collection::map\nfunction map(callable $callback): static' });
        assert.match(phpx.map.contents[1], /^Run a map over each of the items\./);
    });

const ENTRY = '<?php\nnamespace Lib;\n\nclass Archived\n{\n    function again() { return new Archived(); }\n}\n';

test('a declaration in a phar archive of the workspace answers a "phar:///" location', { timeout: 60000 },
    async (t) => {
        if (!havePhp(t)) return;
        const folder = makeFolder({ 'main.php': '<?php\n$a = new \\Lib\\Archived();\n' });
        try {
            const archive = folder.path('tools/lib.phar');
            fs.mkdirSync(folder.path('tools'));
            const made = spawnSync('php', ['-d', 'phar.readonly=0', '-r', `
                $phar = new Phar($argv[1]);
                $phar->addFromString('src/Archived.php', $argv[2]);`,
            archive, ENTRY], { encoding: 'utf8' });
            assert.strictEqual(made.status, 0, made.stderr);
            await withSession([folder.root], {}, async (session) => {
                await waitForLoad(session, 20000);
                const uri = folder.uriOf('main.php');
                session.open(uri, fs.readFileSync(folder.path('main.php'), 'utf8'));
                const locations = await request(session, 'textDocument/definition',
                    at(uri, { line: 1, character: 19 }));
                assert.deepStrictEqual(locations.map((l) => [l.uri, l.range.start.line]),
                    [[`phar://${archive}/src/Archived.php`, 3]]);
                // The entry opened as a document answers in its own URI.
                const entry = `phar://${archive}/src/Archived.php`;
                session.open(entry, ENTRY);
                const inside = await request(session, 'textDocument/definition', at(entry, { line: 5, character: 36 }));
                assert.deepStrictEqual(inside.map((l) => [l.uri, l.range.start.line]), [[entry, 3]]);
                assert.match(entry, /^phar:\/\/\//);
            }, ARGS);
        } finally {
            folder.dispose();
        }
    });

test('IDE helper files stand back behind the project, and excluded files behind the rest', { timeout: 60000 },
    async () => {
        const folder = makeFolder({
            'src/Helped.php': '<?php\nclass Helped {\n    /** The real one. */\n    public static function go() {}\n}\n',
            '_ide_helper.php': '<?php\nclass Helped {\n    /** A stand-in. */\n    public static function go() {}\n}\n' +
                'class OnlyHelped {\n    /** Only here. */\n    public static function come() {}\n}\n',
            'gen/Twice.php': '<?php\nfunction twice() {}\nfunction alone() {}\n',
            'lib/Twice.php': '<?php\nfunction twice() {}\n',
        });
        try {
            await withSession([folder.root], { 'search.exclude': { '**/gen': true } }, async (session) => {
                await waitForLoad(session, 20000);
                const { text, marks } = markedText(['<?php', 'Helped::g|o();', 'OnlyHelped::co|me();', 'twi|ce();',
                    'alo|ne();']);
                const [HELPED, ONLY, TWICE, ALONE] = marks;
                const uri = folder.uriOf('main.php');
                session.open(uri, text);
                const hover = async (position) =>
                    (await request(session, 'textDocument/hover', at(uri, position))).contents.join('\n');
                const helped = await hover(HELPED);
                assert.match(helped, /The real one\./);
                assert.doesNotMatch(helped, /stand-in/);
                assert.strictEqual(helped.split('function go()').length, 2, helped);
                assert.match(await hover(ONLY), /Only here\./);

                const files = async (position) => (await request(session, 'textDocument/definition',
                    at(uri, position))).map((l) => l.uri.slice(folder.uri.length + 1));
                assert.deepStrictEqual(await files(TWICE), ['lib/Twice.php']);
                assert.deepStrictEqual(await files(ALONE), ['gen/Twice.php']);
            }, ARGS);
        } finally {
            folder.dispose();
        }
    });
