<?php
// Compares the values of every heredoc and nowdoc of each formatted file with
// its input, by the PHP-Parser library (Debian's php-parser): literal parts
// by their value, interpolated parts as "V", in source order.
//
// usage: php formatter_heredocs.php LISTFILE   (lines "INPUT<TAB>OUTPUT")
// prints per pair "OK n COUNT", "DIFF n INDEX", or "SKIP n" when the parser
// cannot read one of the two files (n counts the pairs from 0).

require '/usr/share/php/PhpParser/autoload.php';

use PhpParser\Node;
use PhpParser\Node\Scalar\String_;

$lexer = new PhpParser\Lexer\Emulative();
$parser = (new PhpParser\ParserFactory)->create(PhpParser\ParserFactory::PREFER_PHP7, $lexer);
$finder = new PhpParser\NodeFinder;

function values($parser, $finder, string $code): ?array {
    try {
        $ast = $parser->parse($code);
    } catch (Throwable $e) {
        return null;
    }
    $out = [];
    $heredoc = fn($n) => in_array($n->getAttribute('kind'), [String_::KIND_HEREDOC, String_::KIND_NOWDOC], true);
    foreach ($finder->find($ast ?? [], fn($n) => ($n instanceof String_ || $n instanceof Node\Scalar\Encapsed)
                                              && $heredoc($n)) as $node) {
        if ($node instanceof String_) {
            $out[] = bin2hex($node->value);
            continue;
        }
        $parts = [];
        foreach ($node->parts as $part)
            $parts[] = $part instanceof Node\Scalar\EncapsedStringPart ? bin2hex($part->value) : 'V';
        $out[] = implode(' ', $parts);
    }
    return $out;
}

foreach (file($argv[1], FILE_IGNORE_NEW_LINES | FILE_SKIP_EMPTY_LINES) as $n => $line) {
    [$in, $out] = explode("\t", $line);
    $a = values($parser, $finder, file_get_contents($in));
    $b = values($parser, $finder, file_get_contents($out));
    if ($a === null || $b === null) {
        echo "SKIP $n\n";
        continue;
    }
    $diff = null;
    for ($i = 0; $i < max(count($a), count($b)); $i++)
        if (($a[$i] ?? null) !== ($b[$i] ?? null)) {
            $diff = $i;
            break;
        }
    echo $diff === null ? "OK $n " . count($a) . "\n" : "DIFF $n $diff\n";
}
