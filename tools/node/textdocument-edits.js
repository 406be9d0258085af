// Random edit scripts applied by the editor's own text-document library
// (npm vscode-languageserver-textdocument), for differential tests of the
// server's document table.
// Usage: node textdocument-edits.js SEED DOCUMENTS BATCHES
// Output, one per line: "S " + a JSON-RPC notification to send (didOpen,
// didChange), then "E " + {"uri", "text"}: the text the library holds after it.
// Positions are ones an editor sends: never inside a surrogate pair or a
// CR LF; some characters lie past their line's end. Texts mix ASCII, other
// BMP characters, surrogate pairs, LF and CR LF (a lone CR is left out: the
// library does not rejoin a CR and an LF brought together by an edit).
'use strict';
const path = require('path');
const { TextDocument } = require(path.join(__dirname, 'node_modules', 'vscode-languageserver-textdocument'));

const seed = Number(process.argv[2] || 1);
const documents = Number(process.argv[3] || 50);
const batches = Number(process.argv[4] || 20);

// mulberry32: small, seeded, the same sequence on every platform.
let state = seed >>> 0;
function random() {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const below = (n) => Math.floor(random() * n);
const pick = (items) => items[below(items.length)];

const PIECES = ['a', 'b', 'x', ' ', '$', ';', '\t', 'é', '中', '😀', '𝄞', '\n', '\r\n', '\n\n', 'echo', '<?php'];
function randomText(maxPieces) {
    let text = '';
    for (let n = below(maxPieces + 1); n > 0; --n) text += pick(PIECES);
    return text;
}

// Moves an offset off the middle of a surrogate pair or of a CR LF.
function editorOffset(text, offset) {
    const before = text.charCodeAt(offset - 1);
    const at = text.charCodeAt(offset);
    if (offset > 0 && before >= 0xd800 && before <= 0xdbff && at >= 0xdc00 && at <= 0xdfff) return offset - 1;
    if (offset > 0 && before === 13 && at === 10) return offset - 1;
    return offset;
}

// The length of a line without its line break.
function lineLength(document, line) {
    const text = document.getText();
    const start = document.offsetAt({ line, character: 0 });
    let end = line + 1 < document.lineCount ? document.offsetAt({ line: line + 1, character: 0 }) : text.length;
    if (end > start && text[end - 1] === '\n') --end;
    if (end > start && text[end - 1] === '\r') --end;
    return end - start;
}

function randomChange(document) {
    const text = document.getText();
    if (random() < 0.03) return { text: randomText(12) };
    // Long texts shrink more often than they grow.
    const grow = text.length < 200 || random() < 0.3;
    let a = editorOffset(text, below(text.length + 1));
    let b = editorOffset(text, Math.min(text.length, a + below(grow ? 4 : 40)));
    const start = document.positionAt(a);
    const end = document.positionAt(b);
    // A character past the end of its line stands for the line's end.
    if (random() < 0.15 && end.character === lineLength(document, end.line)) end.character += 1 + below(5);
    if (random() < 0.1 && start.line < end.line && start.character === lineLength(document, start.line))
        start.character += 1 + below(5);
    const change = { range: { start, end }, text: grow ? randomText(4) : randomText(1) };
    if (random() < 0.3) change.rangeLength = b - a;
    return change;
}

const out = [];
for (let d = 0; d < documents; ++d) {
    const uri = `file:///fuzz/doc${d}.php`;
    let version = 1;
    const document = TextDocument.create(uri, 'php', version, randomText(30));
    out.push('S ' + JSON.stringify({ jsonrpc: '2.0', method: 'textDocument/didOpen',
        params: { textDocument: { uri, languageId: 'php', version, text: document.getText() } } }));
    for (let b = 0; b < batches; ++b) {
        const changes = [];
        for (let n = 1 + below(4); n > 0; --n) {
            const change = randomChange(document);
            changes.push(change);
            TextDocument.update(document, [change], version + 1);
        }
        ++version;
        out.push('S ' + JSON.stringify({ jsonrpc: '2.0', method: 'textDocument/didChange',
            params: { textDocument: { uri, version }, contentChanges: changes } }));
        // The library's incremental line table must agree with a fresh one,
        // or its positions would no longer be the editor's.
        if (TextDocument.create(uri, 'php', 0, document.getText()).lineCount !== document.lineCount)
            throw new Error(`line table out of step in ${uri}, batch ${b}`);
        out.push('E ' + JSON.stringify({ uri, text: document.getText() }));
    }
}
process.stdout.write(out.join('\n') + '\n');
