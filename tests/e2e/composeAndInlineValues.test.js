'use strict';
// The inline compose completion and the debugger's inline values through the
// real server and client.
const test = require('node:test');
const assert = require('node:assert');
const { rpc } = require('./lspSession');
const { makeFolder, withSession } = require('./workspace');

const COMPOSE = 'quorvale/composeInlineCompletion';
const AUTOS = 'quorvale/resolveAutos';
const range = (line, from, to) => ({ start: { line, character: from }, end: { line, character: to } });

test('compose completions in a workspace folder', { timeout: 120000 }, async () => {
    const folder = makeFolder();
    try {
        await withSession([folder.root], {}, async (session) => {
            const compose = async (relative, text, line, character) => {
                const uri = relative.startsWith('file:') ? relative : folder.uriOf(relative);
                session.open(uri, text);
                return session.connection.sendRequest(COMPOSE, { textDocument: { uri }, position: { line, character } });
            };
            assert.deepStrictEqual(await compose('src/Mail/user-profile.php', '<?php\nnamespace\n', 1, 9),
                { suggestions: [{ value: ' Src\\Mail;', range: range(1, 9, 9) }] });
            // What is typed of the text before the caret, and what stands after it, is replaced.
            assert.deepStrictEqual(await compose('src/Mail/a.php', '<?php\nnamespace \n', 1, 10),
                { suggestions: [{ value: ' Src\\Mail;', range: range(1, 9, 10) }] });
            assert.deepStrictEqual(await compose('src/Mail/b.php', '<?php\nnamespace Src\\Mail;\n', 1, 9),
                { suggestions: [{ value: ' Src\\Mail;', range: range(1, 9, 19) }] });
            assert.deepStrictEqual(await compose('src/Mail/user-profile.php', '<?php\nfinal class User_profile\n', 1, 12),
                { suggestions: [{ value: 'User_profile', range: range(1, 12, 24) }] });
            assert.deepStrictEqual(await compose('src/c.php', '<?php\nfunction send(Request $)\n', 1, 23),
                { suggestions: [{ value: '$request', range: range(1, 22, 23) }] });
            // Outside every workspace folder no folder names a namespace.
            assert.strictEqual(await compose('file:///e2e/elsewhere/src/Mail/x.php', '<?php\nnamespace\n', 1, 9), null);
            assert.strictEqual(await compose('src/Mail/user-profile.php', '<?php\n$a = 1;\nnamespace\n', 2, 9), null);

            // A cancelled request is answered with RequestCancelled. The caret
            // at the end of a long text of a document not composed in before
            // makes the answer take long enough for the cancellation to come
            // first; an answer that still won the race is a result, never
            // anything else.
            const long = '<?php\n' + '$a = [1, 2, 3];\n'.repeat(150000) + 'function f(Mailer $)\n';
            let cancelled = 0;
            for (let attempt = 0; attempt < 5 && cancelled === 0; ++attempt) {
                const uri = folder.uriOf(`src/long${attempt}.php`);
                session.open(uri, long);
                // The open is parsed on the loop thread before this is answered.
                await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
                const source = new rpc.CancellationTokenSource();
                const answer = session.connection.sendRequest(COMPOSE,
                    { textDocument: { uri }, position: { line: 150001, character: 19 } }, source.token);
                source.cancel();
                try {
                    assert.strictEqual((await answer).suggestions[0].value, '$mailer');
                } catch (error) {
                    if (error instanceof assert.AssertionError) throw error;
                    assert.strictEqual(error.code, -32800, String(error));
                    ++cancelled;
                }
            }
            assert.strictEqual(cancelled, 1, 'no request was cancelled in time');
            assert.deepStrictEqual(await compose('src/Mail/user-profile.php', '<?php\nnamespace\n', 1, 9),
                { suggestions: [{ value: ' Src\\Mail;', range: range(1, 9, 9) }] });
        });
    } finally {
        folder.dispose();
    }
});

test('inline values of a debugger stop', { timeout: 60000 }, async () => {
    const folder = makeFolder();
    try {
        await withSession([folder.root], {}, async (session) => {
            const uri = folder.uriOf('autos.php');
            session.open(uri, [
                '<?php',
                'class Cart {',
                '    public function total(array $items, $tax) {',
                '        $sum = 0;',
                '        foreach ($items as $item) {',
                '            $sum += $item->price * $this->rate;',
                '        }',
                '        return $sum * $tax;',
                '    }',
                '}',
                '',
            ].join('\n'));
            const autos = (line) => session.connection.sendRequest(AUTOS, { uri, position: { line, character: 0 } });
            assert.deepStrictEqual(await autos(5), [
                { range: range(2, 32, 38), expression: '$items' },
                { range: range(2, 40, 44), expression: '$tax' },
                { range: range(4, 27, 32), expression: '$item' },
                { range: range(5, 20, 32), expression: '$item->price' },
                { range: range(5, 35, 46), expression: '$this->rate' },
            ]);
            assert.deepStrictEqual(await autos(7), [
                { range: range(2, 32, 38), expression: '$items' },
                { range: range(2, 40, 44), expression: '$tax' },
                { range: range(3, 8, 12), expression: '$sum' },
                { range: range(7, 15, 19), expression: '$sum' },
                { range: range(7, 22, 26), expression: '$tax' },
            ]);
            // The debugger's line after an edit may lie past the end.
            assert.deepStrictEqual(await autos(400), []);
            assert.deepStrictEqual(await session.connection.sendRequest(AUTOS,
                { uri: folder.uriOf('never-opened.php'), position: { line: 0, character: 0 } }), []);
        });
    } finally {
        folder.dispose();
    }
});
