'use strict';
// Signature help of the real server over the Laravel folder: the innermost
// of nested calls, a named argument, and a variadic parameter that is not last.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { fileUri, withSession, waitForLoad, request } = require('./workspace');

const FOLDER = '/usr/share/php/Illuminate';
const STR = `${FOLDER}/Support/Str.php`;

// The document's text with each "$0" taken out, and the positions they stood at.
function carets(marked) {
    const positions = [];
    const lines = marked.split('\n').map((line, number) => {
        for (let at = line.indexOf('$0'); at >= 0; at = line.indexOf('$0')) {
            positions.push({ line: number, character: at });
            line = line.slice(0, at) + line.slice(at + 2);
        }
        return line;
    });
    return { text: lines.join('\n'), positions };
}

const parameter = (label, documentation) => ({ label, documentation: { kind: 'markdown', value: documentation } });

const LIMIT = {
    label: 'limit(string $value, int $limit = 100, string $end = \'...\'): string',
    documentation: 'Limit the number of characters in a string.',
    parameters: [
        parameter('string $value', '__`$value`__: '),
        parameter('int $limit = 100', '__`$limit`__: '),
        parameter('string $end = \'...\'', '__`$end`__: '),
    ],
};

test('signature help over the Laravel folder', { skip: !fs.existsSync(STR) }, async () => {
    await withSession([FOLDER], {}, async (session) => {
        await waitForLoad(session, 180000);
        const { text, positions } = carets([
            '<?php',
            'namespace App;',
            '',
            'use Illuminate\\Support\\Str;',
            '',
            '/**',
            ' * Joins the parts.',
            ' * @param string $glue What goes between.',
            ' */',
            'function joinAll(string ...$parts, string $glue): string { return \'\'; }',
            '',
            'echo Str::limit(Str::padLeft(\'a\', 3, $0), 10);',
            'echo Str::limit(\'abc\', end: $0\'!\');',
            'echo joinAll(\'a\', \'b\', $0);',
            'echo Str::limit(\'abc\', 10);$0',
            'class Greeter {',
            '    public function greet(string $name, int $times = 1): string { return $name; }',
            '    public function run(): string {',
            '        return $this->greet(\'a\', $0);',
            '    }',
            '}',
            '',
        ].join('\n'));
        const uri = fileUri(`${FOLDER}/qv-e2e-signature-help.php`);
        session.open(uri, text);
        const at = (position) => request(session, 'textDocument/signatureHelp', { textDocument: { uri }, position });
        const [nested, named, variadic, outside, method] = positions;

        // The call the caret is in, not the one around it.
        assert.deepStrictEqual(await at(nested), {
            signatures: [{
                label: 'padLeft(string $value, int $length, string $pad = \' \'): string',
                documentation: 'Pad the left side of a string with another.',
                parameters: [
                    parameter('string $value', '__`$value`__: '),
                    parameter('int $length', '__`$length`__: '),
                    parameter('string $pad = \' \'', '__`$pad`__: '),
                ],
            }],
            activeParameter: 2,
        });

        // "end:" is the third parameter, whatever its position.
        assert.deepStrictEqual(await at(named), { signatures: [LIMIT], activeSignature: 0, activeParameter: 2 });
        // The value deleted, the text no longer parses: the last tree that
        // did still answers at the same place.
        session.change(uri, 2, [{ range: { start: named, end: { line: named.line, character: named.character + 3 } },
            text: '' }]);
        assert.deepStrictEqual(await at(named), { signatures: [LIMIT], activeSignature: 0, activeParameter: 2 });

        // `$this` is known inside the method; a long line that does not
        // parse typed above moves the caret in the editor, which is tracked
        // back into the tree that parsed.
        const GREET = {
            signatures: [{
                label: 'greet(string $name, int $times = 1): string',
                documentation: '',
                parameters: [parameter('string $name', '__`$name`__: '), parameter('int $times = 1', '__`$times`__: ')],
            }],
            activeParameter: 1,
        };
        assert.deepStrictEqual(await at(method), GREET);
        const filler = `echo (${' '.repeat(400)};\n`;
        session.change(uri, 3, [{ range: { start: { line: 10, character: 0 }, end: { line: 10, character: 0 } },
            text: filler }]);
        assert.deepStrictEqual(await at({ line: method.line + 1, character: method.character }), GREET);
        session.change(uri, 4, [{ range: { start: { line: 10, character: 0 }, end: { line: 11, character: 0 } },
            text: '' }]);

        // The call may leave the variadic out: that shorter signature first.
        assert.deepStrictEqual(await at(variadic), {
            signatures: [{
                label: 'joinAll(string $glue): string',
                documentation: 'Joins the parts.',
                parameters: [parameter('string $glue', '__`$glue`__: What goes between.')],
            }, {
                label: 'joinAll(string $parts, string $glue): string',
                documentation: 'Joins the parts.',
                parameters: [
                    parameter('string $parts', '__`$parts`__: '),
                    parameter('string $glue', '__`$glue`__: What goes between.'),
                ],
            }],
            activeParameter: 2,
        });

        // After the call's end nothing is offered, nor in a document that is not open.
        assert.strictEqual(await at(outside), null);
        assert.strictEqual(await request(session, 'textDocument/signatureHelp',
            { textDocument: { uri: fileUri(`${FOLDER}/qv-e2e-not-open.php`) }, position: nested }), null);
    }, ['--composerNodes', 'false']);
});
