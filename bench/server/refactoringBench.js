'use strict';
// The refactorings through the real client, warm on the Laravel framework's
// folder (composer off), once with the server on all cores and once with
// `--parallelism 1`:
//   rename      the ten most referenced methods of the folder's 20 largest
//               files (picked by the reference counts of their code lenses),
//               from the request to the workspace edit (not applied)
//   codeAction  the line of each refactoring the registry offers in the 20
//               largest files (spread, QV_BENCH_ACTIONS requests, 200 by
//               default), the server's 250 ms wait subtracted; the lines that
//               offer an action are found by a first pass over every line
//   extractfn   "quorvale:extractfn" on the body of the largest method, from
//               "workspace/executeCommand" to "workspace/applyExtractMethod"
//   QV_SERVER=build/src/app/quorvale-php NODE_PATH=tools/node/node_modules node bench/server/refactoringBench.js
// Goals: rename <= 1 s each, codeAction p95 <= 30 ms after the wait, extractfn <= 100 ms.
// The references goal (p95 <= 200 ms) is measured by referencesBench.js.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { LspSession } = require('../../tests/e2e/lspSession');
const { ms, percentile, largestPhpFiles } = require('./benchSupport');

const ROOT = '/usr/share/php/Illuminate';
const LOAD_STATUS = 'quorvale/loadStatus';
const PEEK_LOCATIONS = 'quorvale/peekLocations';
const EXTRACT = 'workspace/applyExtractMethod';
const WAIT_MS = 250;
const ACTIONS = Number(process.env.QV_BENCH_ACTIONS) || 200;

const spread = (list, count) => list.length <= count ? list :
    Array.from({ length: count }, (_, i) => list[Math.floor((i * list.length) / count)]);

// The methods declared in `lines`: the middle of each name.
function methodPositions(lines) {
    const found = [];
    lines.forEach((text, line) => {
        const match = /\bfunction\s+(\w+)\s*\(/.exec(text);
        if (match && !text.includes('abstract ')) {
            const start = match.index + match[0].indexOf(match[1], 8);
            found.push({ line, character: start + Math.floor(match[1].length / 2), name: match[1] });
        }
    });
    return found;
}

// The statements of the longest method body of `lines`, as the range from
// the line after its "{" to the line before its "}" (brace counting on lines
// that hold only one of them; Laravel's style).
function largestMethodBody(lines) {
    let best = null;
    for (let i = 0; i < lines.length; ++i) {
        if (!/\bfunction\s+\w+\s*\(/.test(lines[i]) || lines[i].includes('abstract ')) continue;
        let open = i;
        while (open < lines.length && lines[open].trim() !== '{') ++open;
        const indent = lines[open].indexOf('{');
        let close = open + 1;
        while (close < lines.length && !(lines[close].trim() === '}' && lines[close].indexOf('}') === indent)) ++close;
        if (close >= lines.length) continue;
        if (!best || close - open > best.end - best.start)
            best = { start: open + 1, end: close - 1 };
    }
    return best && { start: { line: best.start, character: 0 }, end: { line: best.end, character: lines[best.end].length } };
}

async function measure(args) {
    const session = new LspSession(['--composerNodes', 'false', ...args]);
    const extractRequests = [];
    session.connection.onRequest(EXTRACT, (params) => {
        extractRequests.push({ params, time: process.hrtime.bigint() });
        return { applied: false, failureReason: 'benchmark' };
    });
    const result = { rename: [], codeAction: [], offered: 0, extractfn: null, renamed: [] };
    try {
        await session.initialize({ clientFeatures: [LOAD_STATUS, PEEK_LOCATIONS, EXTRACT], 'php.version': '8.2' },
            { workspaceFolders: [{ uri: pathToFileURL(ROOT).href, name: 'Illuminate' }] });
        await session.waitFor((n) => n.method === LOAD_STATUS && n.params.isLoadPending === false &&
            n.params.pendingParse === 0, 300000);
        const files = largestPhpFiles(ROOT, 20).map((file) => {
            const text = fs.readFileSync(file, 'utf8');
            const uri = pathToFileURL(file).href;
            session.open(uri, text);
            return { file, uri, lines: text.split('\n') };
        });

        // The methods' reference counts, as their lenses show them.
        const counted = [];
        for (const { uri, lines } of files) {
            const lenses = await session.connection.sendRequest('textDocument/codeLens', { textDocument: { uri } });
            for (const lens of lenses || []) {
                const resolved = lens.command ? lens : await session.connection.sendRequest('codeLens/resolve', lens);
                const count = /(\d+) references?/.exec((resolved && resolved.command && resolved.command.title) || '');
                const line = lens.range.start.line;
                const method = methodPositions([lines[line] || '']).map((p) => ({ ...p, line }))[0];
                if (count && method)
                    counted.push({ uri, position: method, name: `${path.basename(uri, '.php')}::${method.name}`,
                        method: method.name, count: Number(count[1]) });
            }
        }
        counted.sort((a, b) => b.count - a.count);
        for (const target of counted.slice(0, 10)) {
            const start = process.hrtime.bigint();
            const edit = await session.connection.sendRequest('textDocument/rename', {
                textDocument: { uri: target.uri }, position: target.position, newName: `${target.method}Renamed`,
            }).catch((error) => ({ error }));
            const took = ms(start);
            const edits = edit && edit.documentChanges ?
                edit.documentChanges.reduce((n, c) => n + (c.edits ? c.edits.length : 0), 0) : 0;
            result.rename.push(took);
            result.renamed.push(`${target.name} (${target.count} references, ${edits} edits${edit.error ?
                `, refused: ${edit.error.message}` : ''}) ${took.toFixed(0)} ms`);
        }

        // Lines that offer a refactoring of the registry: their hint diagnostics.
        const offering = [];
        for (const { uri, lines } of files) {
            const answer = await session.connection.sendRequest('textDocument/codeAction', {
                textDocument: { uri }, range: { start: { line: 0, character: 0 },
                    end: { line: lines.length - 1, character: 0 } }, context: { diagnostics: [] },
            });
            const lineSet = new Set();
            for (const action of answer || [])
                for (const d of action.diagnostics || [])
                    if (d.code === 'PHP7103') lineSet.add(d.range.start.line);
            for (const line of [...lineSet].sort((a, b) => a - b)) offering.push({ uri, line });
        }
        for (const { uri, line } of spread(offering, ACTIONS)) {
            const range = { start: { line, character: 0 }, end: { line, character: 0 } };
            const start = process.hrtime.bigint();
            const answer = await session.connection.sendRequest('textDocument/codeAction',
                { textDocument: { uri }, range, context: { diagnostics: [] } });
            result.codeAction.push(Math.max(0, ms(start) - WAIT_MS));
            result.offered += (answer || []).some((a) => (a.diagnostics || []).some((d) => d.code === 'PHP7103'));
        }

        // Extraction of the largest method's body.
        let largest = null;
        for (const entry of files) {
            const body = largestMethodBody(entry.lines);
            if (body && (!largest || body.end.line - body.start.line > largest.body.end.line - largest.body.start.line))
                largest = { ...entry, body };
        }
        if (largest) {
            const answer = await session.connection.sendRequest('textDocument/codeAction',
                { textDocument: { uri: largest.uri }, range: largest.body, context: { diagnostics: [] } });
            const extract = (answer || []).find((a) => a.command && a.command.command === 'quorvale:extractfn');
            result.extractfnAt = `${largest.file}:${largest.body.start.line + 1}-${largest.body.end.line + 1}`;
            if (extract) {
                const seen = extractRequests.length;
                const start = process.hrtime.bigint();
                await session.connection.sendRequest('workspace/executeCommand',
                    { command: extract.command.command, arguments: extract.command.arguments });
                const sent = extractRequests[seen];
                result.extractfn = sent ? Number(sent.time - start) / 1e6 : 'no "workspace/applyExtractMethod" came';
            } else {
                result.extractfn = `not offered (${(answer || []).map((a) => a.title).slice(0, 5).join(', ')})`;
            }
        }
        await session.shutdown();
    } finally {
        session.dispose();
    }
    return result;
}

const figure = (times) => `p50 ${percentile(times, 50).toFixed(2)} ms p95 ${percentile(times, 95).toFixed(2)} ms ` +
    `max ${Math.max(...times).toFixed(2)} ms`;

async function main() {
    for (const [label, args] of [['all cores', []], ['--parallelism 1', ['--parallelism', '1']]]) {
        const r = await measure(args);
        console.log(label);
        console.log(`  rename      ${figure(r.rename)} (goal <= 1000 ms each)`);
        for (const line of r.renamed) console.log(`    ${line}`);
        console.log(`  codeAction  ${figure(r.codeAction)} after the ${WAIT_MS} ms wait (goal p95 <= 30 ms; ` +
            `${r.codeAction.length} requests, ${r.offered} offered a refactoring)`);
        console.log(`  extractfn   ${typeof r.extractfn === 'number' ? `${r.extractfn.toFixed(2)} ms` : r.extractfn} ` +
            `(goal <= 100 ms; ${r.extractfnAt})`);
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
