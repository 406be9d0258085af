<?php
// Test oracle for the doc-text matchers.
//
//   php doc_text_matches.php IN OUT
//
// IN holds one text per line, escaped as "\\\\", "\\t", "\\r", "\\n". For each
// text, OUT gets a line "T", then one line per match of the inline link/see
// pattern ("I", then start and length in UTF-8 bytes of the whole match and of
// groups 1 to 3) and one per match of the web-address pattern ("U", start,
// length), both matched by preg_match_all with the "iu" flags; "E" when PCRE
// gives up on a text.

declare(strict_types=1);

$inline = <<<'RE'
~{@(link|see)\s+'?([^\s"'}]+)'?\s*([^}]*)}~iu
RE;
$url = <<<'RE'
~http(s?)\:\/\/[0-9a-zA-Z]([-.\w]*[0-9a-zA-Z])*(:(0-9)*)*(\/?)([a-zA-Z0-9\-\.\?\,\'\/\\\+&%\$#_]*)?~iu
RE;

$in = fopen($argv[1], 'rb');
$out = fopen($argv[2], 'wb');
while (($l = fgets($in)) !== false) {
    $text = strtr(rtrim($l, "\n"), ["\\\\" => "\\", "\\t" => "\t", "\\r" => "\r", "\\n" => "\n"]);
    fwrite($out, "T\n");
    if (preg_match_all($inline, $text, $m, PREG_SET_ORDER | PREG_OFFSET_CAPTURE) === false) {
        fwrite($out, "E\n");
        continue;
    }
    foreach ($m as $match) {
        $fields = ['I'];
        for ($g = 0; $g <= 3; $g++) {
            $fields[] = (string)$match[$g][1];
            $fields[] = (string)strlen($match[$g][0]);
        }
        fwrite($out, implode("\t", $fields) . "\n");
    }
    if (preg_match_all($url, $text, $m, PREG_SET_ORDER | PREG_OFFSET_CAPTURE) === false) {
        fwrite($out, "E\n");
        continue;
    }
    foreach ($m as $match)
        fwrite($out, "U\t" . $match[0][1] . "\t" . strlen($match[0][0]) . "\n");
}
