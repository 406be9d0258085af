'use strict';
// Folding ranges from the real server, for a table of constructs.
const test = require('node:test');
const assert = require('node:assert');
const { LspSession } = require('./lspSession');

const fold = (startLine, startCharacter, endLine, endCharacter, kind) =>
    (kind ? { startLine, startCharacter, endLine, endCharacter, kind }
          : { startLine, startCharacter, endLine, endCharacter });

const CASES = [
    ['class and method bodies fold after their headers',
        '<?php\nclass A\n{\n    public function f()\n    {\n        return 1;\n    }\n}\n',
        [fold(3, 23, 5, 0), fold(1, 7, 6, 0)]],
    ['a function with a multi-line array literal',
        '<?php\nfunction f($a)\n{\n    return [\n        1,\n        2,\n    ];\n}\n',
        [fold(3, 10, 5, 0), fold(1, 14, 6, 0)]],
    ['a two-line block does not fold', '<?php\nfunction g() {\n}\n', []],
    ['array() over five lines folds; call parentheses never do',
        '<?php\n$a = array(\n    1,\n    2,\n    3,\n);\nfoo(\n    1,\n    2,\n    3\n);\n',
        [fold(1, 11, 4, 0)]],
    ['an if block in colon syntax', '<?php\nif ($a):\n    echo 1;\n    echo 2;\nendif;\n', [fold(1, 8, 3, 0)]],
    ['a doc comment', '<?php\n/**\n * Doc\n * more\n */\nfunction f() {}\n', [fold(1, 0, 4, 3, 'comment')]],
    ['three line comments fold, two do not',
        '<?php\n// one\n// two\n// three\n$a = 1;\n// four\n// five\n$b = 2;\n', [fold(1, 0, 3, 9, 'comment')]],
    ['a region ends on the line before its end marker',
        '<?php\n#region Setup\n$a = 1;\n$b = 2;\n#endregion\n', [fold(1, 0, 3, 7, 'region')]],
    ['a heredoc', '<?php\n$h = <<<EOT\nline one\nline two\nEOT;\n', [fold(1, 8, 4, 3)]],
    ['a run of use statements', '<?php\nuse A\\B;\nuse C\\D;\nuse E\\F;\n\n$x = 1;\n', [fold(1, 0, 3, 8, 'imports')]],
];

test('folding ranges of PHP constructs', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        for (const [index, [name, text, expected]] of CASES.entries()) {
            const uri = `file:///e2e/folding/case${index}.php`;
            session.open(uri, text);
            const ranges = await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
            assert.deepStrictEqual(ranges, expected, name);
        }
        // A document that is not open has none.
        assert.deepStrictEqual(await session.connection.sendRequest('textDocument/foldingRange',
            { textDocument: { uri: 'file:///e2e/folding/closed.php' } }), []);
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});

test('folding ranges of Blade blocks', async () => {
    const session = new LspSession();
    try {
        await session.initialize();
        const uri = 'file:///e2e/views/folding.blade.php';
        session.open(uri, '@if ($a)\n  <b>x</b>\n  <i>y</i>\n@endif\n@foreach ($xs as $x)\n  {{ $x }}\n@endforeach\n');
        const ranges = await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
        const blocks = ranges.filter((r) => r.endLine > r.startLine).map((r) => [r.startLine, r.endLine]);
        assert.deepStrictEqual(blocks, [[0, 2], [4, 5]], JSON.stringify(ranges));
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
