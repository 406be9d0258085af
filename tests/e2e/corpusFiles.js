'use strict';
// The corpus of real PHP, found as tests/CorpusFiles.h finds it: every .php
// file under the folders where Debian installs PHP libraries, WordPress and
// MediaWiki (links to folders are not followed), sorted by path; the
// sources of the reference tools phpmd and pdepend left out.
const fs = require('node:fs');
const path = require('node:path');

const excluded = new Set(['/usr/share/php/PHPMD', '/usr/share/php/PDepend', '/usr/share/php/data/PHPMD',
    '/usr/share/php/data/PDepend']);

function corpusFiles() {
    const files = new Map();
    for (const root of ['/usr/share/php', '/usr/share/wordpress', '/usr/share/mediawiki']) {
        const stack = [root];
        while (stack.length) {
            const dir = stack.pop();
            let entries;
            try {
                entries = fs.readdirSync(dir, { withFileTypes: true });
            } catch {
                continue;
            }
            for (const entry of entries) {
                const full = path.join(dir, entry.name);
                if (entry.isDirectory()) {
                    if (!excluded.has(full)) stack.push(full);
                } else if (entry.name.endsWith('.php')) {
                    try {
                        const stat = fs.statSync(full);
                        if (stat.isFile()) files.set(full, stat.size);
                    } catch {
                        // a dangling link
                    }
                }
            }
        }
    }
    return [...files.entries()].map(([file, size]) => ({ file, size })).sort((a, b) => (a.file < b.file ? -1 : 1));
}

module.exports = { corpusFiles };
