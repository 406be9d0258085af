'use strict';
// Completion and completion-item resolve through the real server and client:
// the list after each trigger character, documentation and the import edit
// in each import mode, accepted items applied as an editor applies them, an
// item of an older list, and every method of a framework class after
// "$this->".
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { makeFolder, withSession, waitForLoad, request } = require('./workspace');
const { applyTextEdits, snippetText } = require('./workspaceEdits');

const LIBRARY = [
    '<?php',
    'namespace Lib;',
    '/** Money, counted in cents. */',
    'class Money {}',
    '/** Writes an amount of money. */',
    'function format_money(int $cents): string { return ""; }',
    'const CENTS = 100;',
    '',
].join('\n');

const CART = [
    '<?php',
    'namespace Shop;',
    '',
    'class Cart {',
    '    public const LIMIT = 10;',
    '    public static int $count = 0;',
    '    private array $items = [];',
    '    public function add(string $item): void {}',
    '    public function total(): int { return 0; }',
    '    public static function make(): static { return new static(); }',
    '}',
    '',
].join('\n');

// The caret is "$0"; the trigger character is the one before it. `before`
// is the text the editor had before the typing, one that parses.
const TRIGGERS = [
    { character: '>', before: '<?php\nnamespace Shop;\nclass Till extends Cart {\n    function f() { }\n}\n',
        text: '<?php\nnamespace Shop;\nclass Till extends Cart {\n    function f() { $this->$0 }\n}\n' },
    { character: ':', before: '<?php\nnamespace Shop;\nfunction f() { }\n',
        text: '<?php\nnamespace Shop;\nfunction f() { Cart::$0 }\n' },
    { character: '$', before: '<?php\nfunction f($alpha, $beta) { }\n',
        text: '<?php\nfunction f($alpha, $beta) { $$0 }\n' },
    { character: '\\', before: '<?php\nnamespace App;\n', text: '<?php\nnamespace App;\nnew \\Shop\\$0\n' },
    { character: '@', before: '<?php\nclass A {\n    /** */\n    function f() {}\n}\n',
        text: '<?php\nclass A {\n    /** @$0 */\n    function f() {}\n}\n' },
    { character: ' ', before: '<?php\nnamespace Shop;\nfunction f() { }\n',
        text: '<?php\nnamespace Shop;\nfunction f() { new $0 }\n' },
    { character: "'", before: "<?php\n$a = ['one' => 1, 'two' => 2];\necho 1;\n",
        text: "<?php\n$a = ['one' => 1, 'two' => 2];\necho $a['$0'];\n" },
    { character: '/', before: "<?php\nrequire __DIR__ . '';\n", text: "<?php\nrequire __DIR__ . '/$0';\n" },
    { character: '[', before: '<?php\necho 1;\n', text: '<?php\necho $_SERVER[$0];\n' },
    { character: '<', before: '<?php\nif ($a) {}\n', text: '<?php\nif ($a <$0) {}\n' },
];

// The labels each trigger gives, in order (of a long list its first labels).
const GOLDEN = {
    ">": ["f", "add", "make", "total"],
    ":": ["$count", "make", "LIMIT", "class"],
    "$": ["$alpha", "$beta", "$_COOKIE", "$_ENV", "$_FILES", "$_GET", "$GLOBALS", "$HTTP_RAW_POST_DATA", "$_POST", "$_REQUEST", "$_SERVER", "$_SESSION"],
    "\\": ["Till", "Cart"],
    "@": { first: ["@abstract", "@access", "@private", "@protected", "@public", "@annotation", "@api", "@phpstan-assert", "@phpstan-assert-if-true", "@phpstan-assert-if-false", "@psalm-assert", "@psalm-assert-if-true", "@psalm-assert-if-false", "@author", "@category", "@copyright"] },
    " ": { first: ["Till", "Cart", "$_COOKIE", "$_ENV", "$_FILES", "$_GET", "$GLOBALS", "$HTTP_RAW_POST_DATA", "$_POST", "$_REQUEST", "$_SERVER", "$_SESSION", "class", "\\A", "A", "Money"] },
    "'": ["'one'", "'two'"],
    "/": ["..", "Cart.php", "Item.php"],
    "[": ["'PHP_SELF'", "'SERVER_ADDR'", "'SERVER_NAME'", "'SERVER_SOFTWARE'", "'SERVER_PROTOCOL'", "'PATH_INFO'", "'PATH_TRANSLATED'", "'ORIG_PATH_INFO'", "'DOCUMENT_ROOT'", "'QUERY_STRING'", "'SCRIPT_NAME'", "'SCRIPT_FILENAME'", "'REQUEST_URI'", "'REQUEST_TIME_FLOAT'", "'REQUEST_TIME'", "'REQUEST_METHOD'", "'REMOTE_ADDR'", "'REMOTE_HOST'", "'GATEWAY_INTERFACE'", "'HTTP_ACCEPT'", "'HTTP_ACCEPT_CHARSET'", "'HTTP_REFERER'", "'HTTP_HOST'", "'argv'", "'argc'"],
    "<": [],
};

function caretOf(text) {
    const at = text.indexOf('$0');
    const before = text.slice(0, at).split('\n');
    return { text: text.slice(0, at) + text.slice(at + 2), position: { line: before.length - 1, character: before.at(-1).length } };
}

// Completion at "$0" of `snippet`; with `before`, that text is opened first
// and the snippet arrives as an edit of it.
async function completeAt(session, uri, snippet, context = { triggerKind: 1 }, before = undefined) {
    const { text, position } = caretOf(snippet);
    session.open(uri, before === undefined ? text : before, 1);
    if (before !== undefined) {
        // The first text is parsed before the edit arrives; the edit is the
        // changed part alone, as an editor sends typing.
        await request(session, 'textDocument/foldingRange', { textDocument: { uri } });
        let prefix = 0;
        while (prefix < before.length && prefix < text.length && before[prefix] === text[prefix]) ++prefix;
        let suffix = 0;
        while (suffix < before.length - prefix && suffix < text.length - prefix &&
            before[before.length - 1 - suffix] === text[text.length - 1 - suffix]) ++suffix;
        const at = (offset) => {
            const lines = before.slice(0, offset).split('\n');
            return { line: lines.length - 1, character: lines.at(-1).length };
        };
        session.change(uri, 2, [{ range: { start: at(prefix), end: at(before.length - suffix) },
            text: text.slice(prefix, text.length - suffix) }]);
    }
    return request(session, 'textDocument/completion', { textDocument: { uri }, position, context });
}

test('completion after each trigger character', { timeout: 120000 }, async () => {
    const folder = makeFolder({ 'lib/Money.php': LIBRARY, 'src/Shop/Cart.php': CART, 'src/Shop/Item.php': '<?php\n' });
    try {
        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session);
            const seen = {};
            for (const [i, trigger] of TRIGGERS.entries()) {
                const list = await completeAt(session, folder.uriOf(`src/Shop/t${i}.php`), trigger.text,
                    { triggerKind: 2, triggerCharacter: trigger.character }, trigger.before);
                assert.strictEqual(list.isIncomplete, false, trigger.character);
                assert.strictEqual(list.itemDefaults.insertTextFormat, 1);
                for (const item of list.items)
                    for (const key of Object.keys(item))
                        assert.ok(['label', 'labelDetails', 'tags', 'kind', 'sortText', 'filterText', 'data',
                            'insertTextFormat', 'textEditText', 'textEdit']
                            .includes(key), `${trigger.character}: ${JSON.stringify(item)}`);
                seen[trigger.character] = list.items.map((item) => item.label);
            }
            if (process.env.QV_PRINT_GOLDEN) console.log(JSON.stringify(seen, null, 1));
            for (const trigger of TRIGGERS) {
                const golden = GOLDEN[trigger.character];
                const labels = seen[trigger.character];
                if (Array.isArray(golden)) assert.deepStrictEqual(labels, golden, trigger.character);
                else assert.deepStrictEqual(labels.slice(0, golden.first.length), golden.first, trigger.character);
            }
        });
    } finally {
        folder.dispose();
    }
});

test('resolve documents and imports by the import mode', { timeout: 120000 }, async () => {
    const snippet = '<?php\nnamespace App;\n\nfunction f() { new Mon$0 }\n';
    const rows = [
        { mode: 'default', edit: 'use Lib\\Money;', detail: '(auto import) Lib\\Money' },
        { mode: 'fqn', insert: '\\Lib\\Money', detail: '(auto FQN) Lib\\Money' },
        { mode: 'none' },
        { mode: 'hide', absent: true },
    ];
    for (const row of rows) {
        const folder = makeFolder({ 'lib/Money.php': LIBRARY });
        try {
            await withSession([folder.root], { 'php.completion.autoimport': row.mode }, async (session) => {
                await waitForLoad(session);
                const list = await completeAt(session, folder.uriOf('src/main.php'), snippet);
                const item = list.items.find((i) => i.label === 'Money' && i.kind === 7);
                if (row.absent) {
                    assert.strictEqual(item, undefined, row.mode);
                    return;
                }
                assert.ok(item, `${row.mode}: ${JSON.stringify(list.items.map((i) => i.label))}`);
                const resolved = await request(session, 'completionItem/resolve', item);
                assert.strictEqual(resolved.label, 'Money');
                assert.strictEqual(resolved.documentation.kind, 'markdown');
                assert.match(resolved.documentation.value, /^```phpx\n.*Money.*\n```\n\nMoney, counted in cents\.$/s);
                const edits = (resolved.additionalTextEdits || []).map((e) => e.newText.trim());
                assert.deepStrictEqual(edits, row.edit ? [row.edit] : [], row.mode);
                assert.strictEqual(resolved.labelDetails && resolved.labelDetails.detail, row.detail, row.mode);
                if (row.insert) assert.ok(resolved.textEditText.startsWith(row.insert), resolved.textEditText);
            });
        } finally {
            folder.dispose();
        }
    }
});

// The editor writes an accepted item over its own range or the list's: the
// typed name is replaced, the line break and what follows stay.
test('an accepted item replaces only the name typed', { timeout: 120000 }, async () => {
    const body = (line) => `<?php\nnamespace Shop;\nfunction f() {\n${line}\n    return 1;\n}\n`;
    const rows = [
        { line: '    new $0', character: ' ', label: 'Cart', accepted: '    new Cart()' },
        { line: '    new Ca$0', label: 'Cart', accepted: '    new Cart()' },
        { line: '    g(new $0);', character: ' ', label: 'Cart', accepted: '    g(new Cart());' },
        { line: '    $a = [new $0 ];', character: ' ', label: 'Cart', accepted: '    $a = [new Cart() ];' },
        { line: '    $a instanceof $0', character: ' ', label: 'Cart', accepted: '    $a instanceof Cart' },
        { line: '    Cart::$0', character: ':', label: 'LIMIT', accepted: '    Cart::LIMIT' },
        { line: '    (new Cart)->$0', character: '>', label: 'total', accepted: '    (new Cart)->total()' },
    ];
    const folder = makeFolder({ 'src/Shop/Cart.php': CART });
    try {
        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session);
            for (const [i, row] of rows.entries()) {
                const snippet = body(row.line);
                // The typing arrives as an edit of a text that parsed.
                const list = await completeAt(session, folder.uriOf(`src/Shop/a${i}.php`), snippet,
                    row.character ? { triggerKind: 2, triggerCharacter: row.character } : { triggerKind: 1 }, body(''));
                const item = list.items.find((each) => each.label === row.label);
                assert.ok(item, `${row.line}: ${JSON.stringify(list.items.map((each) => each.label))}`);
                const resolved = await request(session, 'completionItem/resolve', item);
                const format = resolved.insertTextFormat || list.itemDefaults.insertTextFormat;
                let inserted = resolved.textEdit ? resolved.textEdit.newText : resolved.textEditText || resolved.label;
                if (format === 2) inserted = snippetText(inserted);
                const range = resolved.textEdit ? resolved.textEdit.range : list.itemDefaults.editRange;
                const edits = [{ range, newText: inserted }, ...(resolved.additionalTextEdits || [])];
                assert.strictEqual(applyTextEdits(caretOf(snippet).text, edits), body(row.accepted), row.line);
            }
        });
    } finally {
        folder.dispose();
    }
});

test('an item resolved after a newer completion comes back unchanged', { timeout: 120000 }, async () => {
    const folder = makeFolder({ 'lib/Money.php': LIBRARY });
    try {
        await withSession([folder.root], {}, async (session) => {
            await waitForLoad(session);
            const uri = folder.uriOf('src/main.php');
            const first = await completeAt(session, uri, '<?php\nnamespace App;\nfunction f() { new Mon$0 }\n');
            const old = first.items.find((i) => i.label === 'Money' && i.kind === 7);
            assert.ok(old);
            await completeAt(session, folder.uriOf('src/other.php'), '<?php\nnamespace App;\nfunction f() { format_$0 }\n');
            assert.deepStrictEqual(await request(session, 'completionItem/resolve', old), old);
        });
    } finally {
        folder.dispose();
    }
});

test('$this-> in the framework collection lists all its methods', { timeout: 240000 }, async (t) => {
    const root = '/usr/share/php/Illuminate';
    const file = path.join(root, 'Collections/Collection.php');
    if (!fs.existsSync(file)) {
        t.skip('no Laravel framework in /usr/share/php');
        return;
    }
    const php = spawnSync('php', ['-r', 'require "/usr/share/php/Illuminate/Support/autoload.php"; ' +
        'foreach ((new ReflectionClass("Illuminate\\\\Support\\\\Collection"))->getMethods() as $m) echo $m->name, "\\n";'],
    { encoding: 'utf8' });
    if (php.error) {
        t.skip('php is not installed');
        return;
    }
    const methods = php.stdout.split('\n').filter(Boolean);
    assert.ok(methods.length > 100);
    const text = fs.readFileSync(file, 'utf8');
    const at = text.indexOf('    public function all()\n    {\n') + '    public function all()\n    {\n'.length;
    assert.ok(at > 100);
    const snippet = text.slice(0, at) + '        $this->$0\n' + text.slice(at);
    await withSession([root], {}, async (session) => {
        await waitForLoad(session, 180000);
        const list = await completeAt(session, `file://${file}`, snippet,
            { triggerKind: 2, triggerCharacter: '>' }, text);
        assert.strictEqual(list.isIncomplete, false);
        const labels = new Set(list.items.map((i) => i.label));
        const missing = methods.filter((m) => !labels.has(m));
        assert.deepStrictEqual(missing, []);
    });
});
