'use strict';
// What the server benchmarks share: percentiles, elapsed milliseconds and the
// PHP files of a folder.
const fs = require('node:fs');
const path = require('node:path');

/// The p-th percentile (nearest rank) of `values`; NaN for none.
function percentile(values, p) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)] : NaN;
}

/// Milliseconds since `start`, a `process.hrtime.bigint()`.
const ms = (start) => Number(process.hrtime.bigint() - start) / 1e6;

/// Every *.php file below `folder`, sorted.
function phpFiles(folder) {
    const found = [];
    const walk = (dir) => {
        for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
            const full = path.join(dir, entry.name);
            if (entry.isDirectory()) walk(full);
            else if (entry.name.endsWith('.php')) found.push(full);
        }
    };
    walk(folder);
    return found.sort();
}

/// The `count` largest *.php files below `folder`, largest first.
function largestPhpFiles(folder, count) {
    return phpFiles(folder).map((file) => ({ file, size: fs.statSync(file).size }))
        .sort((a, b) => b.size - a.size).slice(0, count).map((entry) => entry.file);
}

module.exports = { percentile, ms, phpFiles, largestPhpFiles };
