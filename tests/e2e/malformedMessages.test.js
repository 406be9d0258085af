'use strict';
// Bodies that are no request, in frames that are whole: each is answered with
// a JSON-RPC error and reported, and the session goes on.
const test = require('node:test');
const assert = require('node:assert');
const { LspSession } = require('./lspSession');
const { frame } = require('./serverProcess');

// The bodies of every frame the server writes, beside the client's own reader.
function tapBodies(stream) {
    const bodies = [];
    let buffer = Buffer.alloc(0);
    stream.on('data', (chunk) => {
        buffer = Buffer.concat([buffer, chunk]);
        while (true) {
            const end = buffer.indexOf('\r\n\r\n');
            if (end < 0) return;
            const length = Number(/Content-Length: (\d+)/.exec(buffer.subarray(0, end).toString('ascii'))[1]);
            if (buffer.length < end + 4 + length) return;
            bodies.push(JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString('utf8')));
            buffer = buffer.subarray(end + 4 + length);
        }
    });
    return bodies;
}

const PARSE_ERROR = -32700;
const INVALID_REQUEST = -32600;

const BODIES = [
    ['not JSON at all', 'hello', PARSE_ERROR],
    ['a comment', '{/* c */"jsonrpc":"2.0","method":"initialized"}', PARSE_ERROR],
    ['a trailing comma', '{"jsonrpc":"2.0","id":7,"method":"shutdown",}', PARSE_ERROR],
    ['a value cut short', '{"jsonrpc":"2.0","id":', PARSE_ERROR],
    ['65 levels of nesting', '['.repeat(65) + ']'.repeat(65), PARSE_ERROR],
    ['a batch array (one error for it)', '[{"jsonrpc":"2.0","id":8,"method":"shutdown"},{"jsonrpc":"2.0","method":"x"}]',
        INVALID_REQUEST],
    ['an empty array', '[]', INVALID_REQUEST],
    ['a string', '"shutdown"', INVALID_REQUEST],
    ['a number', '42', INVALID_REQUEST],
    ['an object whose method is no string', '{"jsonrpc":"2.0","id":9,"method":5}', INVALID_REQUEST],
];

test('bodies that are no request are answered with id null, and a folding-range request then works', async () => {
    const session = new LspSession();
    const bodies = tapBodies(session.child.stdout);
    try {
        await session.initialize();
        const uri = 'file:///e2e/malformed/a.php';
        session.open(uri, '<?php\nfunction f()\n{\n    return 1;\n}\n');
        // Every write of the client has gone out once its request is answered,
        // so the raw frames below cannot land inside one of its messages.
        await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
        const before = bodies.length;
        for (const [, body] of BODIES) session.child.stdin.write(frame(body));
        const ranges = await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
        assert.deepStrictEqual(ranges, [{ startLine: 1, startCharacter: 12, endLine: 3, endCharacter: 0 }]);

        const after = bodies.slice(before);
        const errors = after.filter((m) => 'error' in m && !('method' in m));
        assert.deepStrictEqual(errors.map((m) => [m.id, m.error.code]), BODIES.map(([, , code]) => [null, code]),
            JSON.stringify(errors));
        for (const m of errors)
            assert.strictEqual(m.error.message, m.error.code === PARSE_ERROR ? 'Parse error' : 'Invalid Request');
        const reports = after.filter((m) => m.method === 'telemetry/event');
        assert.strictEqual(reports.length, BODIES.length, JSON.stringify(reports));
        for (const m of reports) assert.strictEqual(m.params.exception, 'InvalidMessageException');
        // None of the requests inside the bad bodies ran: the server is still up.
        assert.strictEqual(await session.shutdown(), 0);
    } finally {
        session.dispose();
    }
});
