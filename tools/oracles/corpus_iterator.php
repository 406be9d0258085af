<?php
// The files below a corpus root as the tests list them: the sources of the
// reference tools phpmd and pdepend are left out, so that installing them
// does not change what the corpus oracles read.

const CORPUS_EXCLUDED_FOLDERS = ['/usr/share/php/PHPMD', '/usr/share/php/PDepend', '/usr/share/php/data/PHPMD',
    '/usr/share/php/data/PDepend'];

function corpus_iterator(string $root): RecursiveIteratorIterator
{
    $dirs = new RecursiveDirectoryIterator($root, FilesystemIterator::SKIP_DOTS);
    $kept = new RecursiveCallbackFilterIterator($dirs, function ($f) {
        return !$f->isDir() || !in_array($f->getPathname(), CORPUS_EXCLUDED_FOLDERS, true);
    });
    return new RecursiveIteratorIterator($kept);
}
