'use strict';
// Cancellation under load: requests of every routed kind, cancelled at random
// moments (at once, while they run, after they finished) while documents are
// opened and edited. Every request must be answered exactly once, counted on
// the wire in both directions, not only through the client's promises.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { LspSession, sleep, rpc } = require('./lspSession');
const { corpusFiles } = require('./corpusFiles');

/// Cuts a byte stream into JSON bodies and hands each to `onMessage`.
function frameReader(onMessage) {
    let buffer = Buffer.alloc(0);
    return (chunk) => {
        buffer = Buffer.concat([buffer, Buffer.from(chunk)]);
        for (;;) {
            const end = buffer.indexOf('\r\n\r\n');
            if (end < 0) return;
            const match = /Content-Length: (\d+)/i.exec(buffer.subarray(0, end).toString('ascii'));
            const length = Number(match[1]);
            if (buffer.length < end + 4 + length) return;
            onMessage(JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString('utf8')));
            buffer = buffer.subarray(end + 4 + length);
        }
    };
}

// A small seeded generator, so that a failing run can be repeated.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
        return state / 4294967296;
    };
}

const SPACES = { tabSize: 4, insertSpaces: true };
const whole = (text) => ({ start: { line: 0, character: 0 }, end: { line: text.split('\n').length, character: 0 } });

// Every request the server routes, with parameters for one open document.
const KINDS = {
    'textDocument/foldingRange': (uri) => ({ textDocument: { uri } }),
    'textDocument/rangeFormatting': (uri, text) => ({ textDocument: { uri }, range: whole(text), options: SPACES }),
    'textDocument/onTypeFormatting': (uri) => ({
        textDocument: { uri }, position: { line: 1, character: 1 }, ch: ';', options: SPACES,
    }),
    'quorvale/phpRangeFormatting': (uri, text) => ({
        textDocument: { uri }, range: whole(text), options: SPACES, htmlEdits: [],
    }),
    'quorvale/phpArtifacts': (uri) => ({ textDocument: { uri } }),
    'textDocument/inlayHint': (uri, text) => ({ textDocument: { uri }, range: whole(text) }),
    'inlayHint/resolve': () => ({ position: { line: 0, character: 0 }, label: 'x' }),
    'quorvale/stubs': () => ({}),
    'quorvale/composeInlineCompletion': (uri) => ({ textDocument: { uri }, position: { line: 1, character: 3 } }),
    'quorvale/resolveAutos': (uri) => ({ uri, position: { line: 2, character: 0 } }),
    'quorvale/phpManual': () => ({ uri: 'phpmanual://strlen.php' }),
    'quorvale/pharContent': () => ({ uri: 'phar:///nowhere/a.phar/b.php' }),
    'workspace/diagnostics': () => ({}),
};

test('every request is answered exactly once, whenever it is cancelled', { timeout: 180000 }, async (t) => {
    const seed = Number(process.env.QV_CANCEL_SEED || Date.now() % 100000);
    const next = random(seed);
    const pick = (list) => list[Math.floor(next() * list.length)];
    const sent = new Map(); // id -> method, from what the client wrote
    const answers = new Map(); // id -> answers seen on the server's output
    const session = new LspSession();
    const readRequests = frameReader((m) => {
        if (m.method !== undefined && m.id !== undefined) sent.set(m.id, m.method);
    });
    const write = session.child.stdin.write.bind(session.child.stdin);
    session.child.stdin.write = (data, ...rest) => {
        readRequests(data);
        return write(data, ...rest);
    };
    session.child.stdout.on('data', frameReader((m) => {
        if (m.method === undefined && m.id !== undefined) {
            const list = answers.get(m.id) || [];
            list.push(m);
            answers.set(m.id, list);
        }
    }));
    try {
        await session.initialize({ 'php.version': '8.2' });
        // Real files of some size keep the parser and the analysis busy.
        const corpus = corpusFiles().filter((f) => f.size > 4000 && f.size < 120000);
        const documents = [];
        for (let i = 0; i < 24 && corpus.length; ++i) {
            const file = corpus[Math.floor(next() * corpus.length)].file;
            const text = fs.readFileSync(file, 'utf8');
            const uri = `file:///e2e/cancel/doc${i}.php`;
            session.open(uri, text);
            documents.push({ uri, text, version: 1 });
        }
        if (documents.length === 0) {
            const text = '<?php\nfunction f($a){\nif($a){return 1;}\nreturn 2;\n}\n';
            for (let i = 0; i < 4; ++i) {
                session.open(`file:///e2e/cancel/small${i}.php`, text);
                documents.push({ uri: `file:///e2e/cancel/small${i}.php`, text, version: 1 });
            }
        }

        const methods = Object.keys(KINDS);
        const outcomes = [];
        for (let round = 0; round < 600; ++round) {
            const method = methods[round % methods.length];
            const document = pick(documents);
            const source = new rpc.CancellationTokenSource();
            const promise = session.connection.sendRequest(method, KINDS[method](document.uri, document.text),
                source.token);
            outcomes.push(promise.then((result) => ({ method, result }), (error) => ({ method, error })));
            const moment = next();
            if (moment < 0.25) {
                source.cancel(); // before the server can have started it
            } else if (moment < 0.8) {
                setTimeout(() => source.cancel(), Math.floor(next() * 40));
            } else if (moment < 0.9) {
                promise.finally(() => source.cancel()).catch(() => {}); // after its answer
            }
            if (next() < 0.1) {
                // An edit renews the document's text while requests on it run.
                document.version += 1;
                session.change(document.uri, document.version, [
                    { range: { start: { line: 1, character: 0 }, end: { line: 1, character: 0 } }, text: '// x\n' },
                ]);
            }
            if (next() < 0.3) await sleep(Math.floor(next() * 5));
        }

        let timer;
        const settled = await Promise.race([
            Promise.all(outcomes),
            new Promise((resolve) => { timer = setTimeout(() => resolve(null), 150000); }),
        ]);
        clearTimeout(timer);
        assert.ok(settled, `some requests were never answered (seed ${seed})`);
        await sleep(300); // a second answer would have arrived by now
        const shutdownAt = session.connection.sendRequest(rpc.ShutdownRequest.type);
        await shutdownAt;
        session.notify(rpc.ExitNotification.type);
        assert.strictEqual(await session.exited, 0);

        // On the wire: one answer for each request written, none for anything else.
        for (const [id, method] of sent) {
            const list = answers.get(id) || [];
            assert.strictEqual(list.length, 1, `${method} (id ${id}, seed ${seed}): ${JSON.stringify(list)}`);
        }
        for (const id of answers.keys()) assert.ok(sent.has(id), `an answer to id ${id}, never asked (seed ${seed})`);
        assert.strictEqual(sent.size, 600 + 2);

        // Each kind got its answers; a cancelled one says so in the agreed form.
        const cancelled = new Map(methods.map((m) => [m, 0]));
        for (const { method, error } of settled) {
            if (error && error.code === -32800 && error.message === 'Request has been canceled.')
                cancelled.set(method, cancelled.get(method) + 1);
        }
        const total = [...cancelled.values()].reduce((a, b) => a + b, 0);
        t.diagnostic(`seed ${seed}; answered as cancelled: ${JSON.stringify([...cancelled])}`);
        // The requests that run on the pool are reached before or while they run; the others run on the
        // loop and have always finished when their cancellation is read.
        assert.ok(total > 0, `no request was answered as cancelled (seed ${seed}): ${JSON.stringify([...cancelled])}`);
    } finally {
        session.dispose();
    }
});
