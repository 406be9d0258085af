'use strict';
// Formatting through the real server: range formatting with the editor's
// settings, .editorconfig conventions and the PHP level, formatting on type,
// refusals, mixed HTML/PHP documents and Blade templates, and the
// "quorvale/" requests that go with them. Edits are applied the way an
// editor applies them.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { TextDocument } = require('vscode-languageserver-textdocument');
const { LspSession, sleep } = require('./lspSession');
const { corpusFiles } = require('./corpusFiles');

const apply = (text, edits) => TextDocument.applyEdits(TextDocument.create('file:///x', 'php', 1, text), edits || []);
const pos = (line, character) => ({ line, character });
const edit = (line, start, end, newText) => ({ range: { start: pos(line, start), end: pos(line, end) }, newText });
const wholeRange = (text) => ({ start: pos(0, 0), end: pos(text.split('\n').length, 0) });
const SPACES = { tabSize: 4, insertSpaces: true };

let counter = 0;
async function rangeFormat(session, text, { uri, options = SPACES, range } = {}) {
    uri = uri || `file:///e2e/formatting/doc${counter++}.php`;
    session.open(uri, text);
    const params = { textDocument: { uri }, range: range || wholeRange(text) };
    if (options) params.options = options;
    const edits = await session.connection.sendRequest('textDocument/rangeFormatting', params);
    return { edits, result: apply(text, edits) };
}

const CLASS_FIXTURE = '<?php\nnamespace App;\nclass A{\nfunction f($a,$b){\nif($a){return $b;}else{return 1;}\n}\n}\n';

test('range formatting follows the settings', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        // PSR12 by default.
        assert.strictEqual((await rangeFormat(session, CLASS_FIXTURE)).result,
            '<?php\nnamespace App;\n\nclass A\n{\n    function f($a, $b)\n    {\n        if ($a) {\n' +
            '            return $b;\n        } else {\n            return 1;\n        }\n    }\n}\n');

        session.configure({ 'php.format.codeStyle': 'Allman' });
        assert.strictEqual((await rangeFormat(session, '<?php\nfunction f($a){\nif($a){return 1;}\n}\n')).result,
            '<?php\nfunction f($a)\n{\n    if ($a)\n    {\n        return 1;\n    }\n}\n');

        session.configure({ 'php.format.codeStyle': 'PSR12', 'php.format.rules.openBraceOnNewLineForFunctions': false });
        assert.strictEqual((await rangeFormat(session, '<?php\nfunction f($a){\nreturn 1;\n}\n')).result,
            '<?php\nfunction f($a) {\n    return 1;\n}\n');

        // A rule set to null falls back to the style; inserted breaks follow "files.eol".
        session.configure({ 'php.format.rules.openBraceOnNewLineForFunctions': null, 'files.eol': '\r\n' });
        const crlf = await rangeFormat(session, '<?php\nfunction f($a){return 1;}\n');
        assert.strictEqual(crlf.result, '<?php\nfunction f($a)\r\n{\r\n    return 1;\r\n}\n');

        session.configure({ 'files.eol': 'auto' });
        assert.strictEqual((await rangeFormat(session, '<?php\nfunction f($a)\n{\nif ($a) {\nreturn 1;\n}\n}\n',
            { options: { tabSize: 2, insertSpaces: false } })).result,
        '<?php\nfunction f($a)\n{\n\tif ($a) {\n\t\treturn 1;\n\t}\n}\n');
    } finally {
        session.dispose();
    }
});

test('.editorconfig conventions apply, the own key wins, and edits on disk reach the next request', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-editorconfig-'));
    const write = (own, intellij) => fs.writeFileSync(path.join(folder, '.editorconfig'),
        `root = true\n\n[*.php]\nphp_format_else_on_new_line = ${own}\nij_php_else_on_new_line = ${intellij}\n`);
    write(true, false);
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' }, { rootUri: `file://${folder}` });
        const text = '<?php\nif ($a) {\n    f();\n} else {\n    g();\n}\n';
        const uri = `file://${folder}/a.php`;
        assert.strictEqual((await rangeFormat(session, text, { uri })).result,
            '<?php\nif ($a) {\n    f();\n}\nelse {\n    g();\n}\n');
        write(false, true);
        let result;
        for (let attempt = 0; attempt < 50; ++attempt) {
            await sleep(100);
            const params = { textDocument: { uri }, range: wholeRange(text), options: SPACES };
            result = apply(text, await session.connection.sendRequest('textDocument/rangeFormatting', params));
            if (result === text) break;
        }
        assert.strictEqual(result, text);
    } finally {
        session.dispose();
        fs.rmSync(folder, { recursive: true, force: true });
    }
});

test('the PHP level decides trailing commas and heredoc markers', async () => {
    const text = '<?php\nfunction f(\n    $a,\n    $b\n) {\n    $x = <<<EOT\n    a\n    EOT;\n    return $x;\n}\n';
    const results = {};
    for (const version of ['7.2', '8.2']) {
        const session = new LspSession();
        try {
            await session.initialize({ 'php.version': version, 'php.format.codeStyle': 'PER' });
            const source = version === '7.2' ? text.replace('    a\n    EOT;', 'a\nEOT;') : text;
            results[version] = (await rangeFormat(session, source)).result;
        } finally {
            session.dispose();
        }
    }
    assert.strictEqual(results['8.2'],
        '<?php\n\nfunction f(\n    $a,\n    $b,\n) {\n    $x = <<<EOT\n        a\n        EOT;\n    return $x;\n}\n');
    // No comma after the last parameter before 8.0, and the heredoc of 7.2
    // (whose closing marker must start its line) stays where it is.
    assert.strictEqual(results['7.2'],
        '<?php\n\nfunction f(\n    $a,\n    $b\n) {\n    $x = <<<EOT\na\nEOT;\n    return $x;\n}\n');
});

test('refusals answer no edits', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const broken = await rangeFormat(session, '<?php\nfunction f( {\n');
        assert.deepStrictEqual(broken.edits, []);
        await session.waitFor((n) => n.method === 'window/showMessage' && n.params.type === 2 &&
            n.params.message === 'Cannot format code with syntax errors.');

        const off = '<?php\n// @php-format off\n$a=1;\n// @php-format on\n$b=1;\n';
        assert.strictEqual((await rangeFormat(session, off)).result,
            '<?php\n// @php-format off\n$a=1;\n// @php-format on\n$b = 1;\n');

        session.configure({ 'php.format.codeStyle': 'none' });
        assert.deepStrictEqual((await rangeFormat(session, '<?php\n$a=1;\n')).edits, []);
    } finally {
        session.dispose();
    }
});

test('formatting on type', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const onType = async (text, line, character, ch, uri) => {
            uri = uri || `file:///e2e/formatting/type${counter++}.php`;
            session.open(uri, text);
            const edits = await session.connection.sendRequest('textDocument/onTypeFormatting',
                { textDocument: { uri }, position: pos(line, character), ch, options: SPACES });
            return { edits, result: edits ? apply(text, edits) : null };
        };
        // ";" formats its statement's lines and nothing else.
        const semi = await onType('<?php\nif($a){\n$x=1;\n$y  =  2;\n}\n', 3, 9, ';');
        assert.strictEqual(semi.result, '<?php\nif($a){\n$x=1;\n    $y = 2;\n}\n');
        assert.ok(semi.edits.every((e) => e.range.start.line === 3 && e.range.end.line === 3));
        // "}" closing an if block formats from "if".
        assert.strictEqual((await onType('<?php\n$q=1;\nif($a){\n$x=1;\n}\n', 4, 1, '}')).result,
            '<?php\n$q=1;\nif ($a) {\n    $x = 1;\n}\n');
        assert.strictEqual((await onType('<?php\nswitch($a){\ncase 1:\n}\n', 2, 7, ':')).result,
            '<?php\nswitch($a){\n    case 1:\n}\n');
        assert.strictEqual((await onType('<?php\n$a=$b?$c:$d;\n', 1, 9, ':')).edits, null);
        assert.strictEqual((await onType('@php\n$a=1;\n@endphp\n', 1, 5, ';', 'file:///e2e/formatting/t.blade.php'))
            .edits, null);
        assert.strictEqual((await onType('<?php\nfunction f( {\n$a=1;\n', 2, 5, ';')).edits, null);
    } finally {
        session.dispose();
    }
});

test('mixed documents: the PHP of HTML and Blade templates', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const phpRange = async (uri, text, htmlEdits, range) => {
            session.open(uri, text);
            return session.connection.sendRequest('quorvale/phpRangeFormatting',
                { textDocument: { uri }, range: range || wholeRange(text), options: SPACES, htmlEdits });
        };

        // Three edits of the editor's HTML formatter: one in PHP code, one in
        // a closing tag, one in HTML. Only the last survives, and the answer
        // holds the PHP edits over the text with it applied.
        const html = '<div>\n<p>x</p><?php if($a){ ?>\n<?php } ?>\n</div>\n';
        const htmlEdits = [edit(1, 17, 17, ' '), edit(2, 9, 9, '\n'), edit(1, 0, 0, '    ')];
        const answer = await phpRange('file:///e2e/formatting/mixed.php', html, htmlEdits);
        assert.deepStrictEqual(answer, [edit(1, 20, 20, ' '), edit(1, 24, 24, ' ')]);
        assert.strictEqual(apply(apply(html, [htmlEdits[2]]), answer),
            '<div>\n    <p>x</p><?php if ($a) { ?>\n<?php } ?>\n</div>\n');

        // A template: the answer is the whole difference, blocks re-indented.
        const blade = '<ul>\n@foreach ($xs as $x)\n@if ($x)\n<li>{{ $x+1 }}</li>\n@endif\n@endforeach\n</ul>\n';
        const whole = await phpRange('file:///e2e/formatting/list.blade.php', blade, [edit(0, 4, 4, '  ')]);
        assert.strictEqual(apply(blade, whole),
            '<ul>  \n@foreach ($xs as $x)\n    @if ($x)\n        <li>{{ $x + 1 }}</li>\n    @endif\n@endforeach\n</ul>\n');

        // Range formatting of a template answers over the template's own text too.
        const plain = await rangeFormat(session, blade, { uri: 'file:///e2e/formatting/plain.blade.php' });
        assert.strictEqual(plain.result,
            '<ul>\n@foreach ($xs as $x)\n    @if ($x)\n        <li>{{ $x + 1 }}</li>\n    @endif\n@endforeach\n</ul>\n');

        // A range covering only the inner block moves only it.
        const inner = '@foreach ($xs as $x)\n    @if ($x)\n    A\n    @endif\n@endforeach\n';
        const moved = await phpRange('file:///e2e/formatting/inner.blade.php', inner, [],
            { start: pos(1, 0), end: pos(3, 10) });
        assert.strictEqual(apply(inner, moved), '@foreach ($xs as $x)\n    @if ($x)\n        A\n    @endif\n@endforeach\n');
    } finally {
        session.dispose();
    }
});

test('artifacts and editor options', async () => {
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const uri = 'file:///e2e/formatting/artifacts.php';
        session.open(uri, '<div class="<?= $c ?>">\n<style><?php echo 1; ?></style>\n<?php echo 2; ?>\n<!-- <?php echo 3; ?> -->\n');
        const artifacts = await session.connection.sendRequest('quorvale/phpArtifacts', { textDocument: { uri } });
        assert.deepStrictEqual(artifacts.map((a) => [a.language, a.locationKind]), [[1, 2], [1, 3], [1, 1], [1, 5]]);
        assert.deepStrictEqual(artifacts[2].range, { start: pos(2, 0), end: pos(2, 16) });
        assert.strictEqual(artifacts[2].leftSeparatorLength, 5);
        assert.strictEqual(artifacts[2].rightSeparatorLength, 2);

        session.notify('quorvale/editorOptions', { insertSpaces: false, tabSize: 4 });
        assert.strictEqual((await rangeFormat(session, '<?php\nif ($a) {\nfoo();\n}\n', { options: null })).result,
            '<?php\nif ($a) {\n\tfoo();\n}\n');
    } finally {
        session.dispose();
    }
});

// php-format, the command-line formatter, beside the server binary.
const PHP_FORMAT = path.resolve(path.dirname(process.env.QV_SERVER || '.'), '../../bin/php-format');

test('whole-document formatting of corpus files equals php-format', async (t) => {
    const all = corpusFiles().filter((f) => f.size > 0 && f.size < 150000);
    if (all.length === 0 || !fs.existsSync(PHP_FORMAT)) {
        t.skip('no corpus or no php-format');
        return;
    }
    const step = Math.max(1, Math.floor(all.length / 100));
    const picked = [];
    for (let i = 0; i < all.length && picked.length < 100; i += step) picked.push(all[i].file);
    const session = new LspSession();
    let compared = 0, refused = 0;
    try {
        await session.initialize({ 'php.version': '8.4' });
        for (const file of picked) {
            const bytes = fs.readFileSync(file);
            const text = bytes.toString('utf8');
            if (!Buffer.from(text, 'utf8').equals(bytes)) continue; // not UTF-8
            let expected = null;
            let status = 0;
            try {
                expected = execFileSync(PHP_FORMAT, ['--style', '6', '--rule', 'TabSize=4', '--rule', 'InsertSpaces=true',
                    '--level', '8.4', file], { encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'ignore'] });
            } catch (failure) {
                status = failure.status;
            }
            const uri = `file:///e2e/corpus/${compared + refused}/${path.basename(file)}`;
            const { edits, result } = await rangeFormat(session, text, { uri });
            if (status === 0) {
                assert.strictEqual(result, expected, file);
                ++compared;
            } else {
                assert.deepStrictEqual(edits, [], `${file}: php-format exit ${status}`);
                ++refused;
            }
        }
    } finally {
        session.dispose();
    }
    console.log(`corpus: ${compared} equal, ${refused} refused by both`);
    assert.ok(compared >= 80, `only ${compared} files compared`);
});
