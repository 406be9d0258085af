<?php
// Peer figure for the PHPDoc mask benchmark: how many of the given type texts
// PHPStan's phpdoc-parser TypeParser reads per second.
//
//   php phpdoc_type_parser_rate.php INPUT
//
// INPUT holds one type text per line; prints "<texts per second>".

declare(strict_types=1);

require '/usr/share/php/PHPStan/PhpDocParser/autoload.php';

use PHPStan\PhpDocParser\Lexer\Lexer;
use PHPStan\PhpDocParser\Parser\ConstExprParser;
use PHPStan\PhpDocParser\Parser\TokenIterator;
use PHPStan\PhpDocParser\Parser\TypeParser;

$lines = file($argv[1], FILE_IGNORE_NEW_LINES);
$lexer = new Lexer();
$parser = new TypeParser(new ConstExprParser());
$count = 0;
$start = hrtime(true);
do {
    foreach ($lines as $text) {
        try {
            $parser->parse(new TokenIterator($lexer->tokenize($text)));
        } catch (\Throwable $e) {
        }
        ++$count;
    }
    $elapsed = (hrtime(true) - $start) / 1e9;
} while ($elapsed < 1.0);
printf("%.1f\n", $count / $elapsed);
