'use strict';
// Through the real client: didOpen to publishDiagnostics for the ten largest
// corpus files, the last keystroke of a typing session to its publish, and
// the server's peak memory with 100 open documents.
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/serverBench.js
const fs = require('node:fs');
const path = require('node:path');
const { LspSession, sleep } = require('../../tests/e2e/lspSession');
const { corpusFiles } = require('../../tests/e2e/corpusFiles');

function memory(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (name) => Number((new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status) || [0, 0])[1]);
    return { peakMiB: field('VmHWM') / 1024, rssMiB: field('VmRSS') / 1024 };
}

// A syntax error at the end, so that every file gets a publish.
const BROKEN = '\n<?php $qvBench = ;\n';

async function openToPublish(session, files) {
    const rows = [];
    for (const [index, { file, size }] of files.entries()) {
        const uri = `file:///bench/open/${index}/${path.basename(file)}`;
        const text = fs.readFileSync(file, 'utf8') + BROKEN;
        const from = session.notifications.length;
        const start = process.hrtime.bigint();
        session.open(uri, text);
        await session.waitForDiagnostics(uri, () => true, 120000, from);
        rows.push({ file, bytes: size, ms: Number(process.hrtime.bigint() - start) / 1e6 });
    }
    return rows;
}

async function typingToPublish(session, file) {
    const uri = 'file:///bench/typing/' + path.basename(file);
    const text = fs.readFileSync(file, 'utf8');
    session.open(uri, text);
    await session.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri } });
    // Typed at the end of the file, in a PHP block of its own.
    let current = text + '\n<?php\n';
    let version = 2;
    session.change(uri, version++, [{ text: current }]);
    for (const ch of '$qvTyped = strlen(1) + ') {
        const before = current;
        const line = before.split('\n').length - 1;
        const character = before.length - (before.lastIndexOf('\n') + 1);
        const at = { line, character };
        session.change(uri, version++, [{ range: { start: at, end: at }, text: ch }]);
        current += ch;
        await sleep(30); // a fast typist
    }
    const from = session.notifications.length;
    const start = process.hrtime.bigint();
    await session.waitForDiagnostics(uri, () => true, 60000, from);
    return Number(process.hrtime.bigint() - start) / 1e6;
}

(async () => {
    const all = corpusFiles().sort((a, b) => b.size - a.size || (a.file < b.file ? -1 : 1));
    if (all.length < 100) {
        console.log('benchmark skipped: fewer than 100 corpus files');
        return;
    }
    const session = new LspSession();
    try {
        await session.initialize({ 'php.version': '8.2' });
        const largest = all.slice(0, 10);
        console.log('didOpen -> publishDiagnostics, ten largest corpus files:');
        for (const row of await openToPublish(session, largest))
            console.log(`  ${row.ms.toFixed(0).padStart(7)} ms  ${(row.bytes / 1024).toFixed(0).padStart(6)} KiB  ${row.file}`);
        // A typical source file: the median of the corpus by size.
        const typical = all[Math.floor(all.length / 2)].file;
        console.log(`last keystroke -> publish (${typical}): ${(await typingToPublish(session, typical)).toFixed(0)} ms`);
        await session.shutdown();
    } finally {
        session.dispose();
    }
    // A fresh server for the memory figure: 100 files from the upper quarter
    // of the corpus by size.
    const many = new LspSession();
    try {
        await many.initialize({ 'php.version': '8.2' });
        const hundred = all.slice(Math.floor(all.length / 4), Math.floor(all.length / 4) + 100);
        for (const [index, { file }] of hundred.entries())
            many.open(`file:///bench/many/${index}/${path.basename(file)}`, fs.readFileSync(file, 'utf8'));
        await many.connection.sendRequest('textDocument/foldingRange', { textDocument: { uri: 'file:///none.php' } });
        await sleep(2000);
        const m = memory(many.child.pid);
        const bytes = hundred.reduce((sum, f) => sum + f.size, 0);
        console.log(`memory with 100 open documents (${(bytes / 1048576).toFixed(1)} MiB of text): ` +
            `peak ${m.peakMiB.toFixed(1)} MiB, now ${m.rssMiB.toFixed(1)} MiB`);
        console.log('(no peer server is measured: none may be installed here)');
        await many.shutdown();
    } finally {
        many.dispose();
    }
})();
