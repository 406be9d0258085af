<?php
// Reads PHP_CodeSniffer's JSON report on standard input and prints one line
// per file and sniff: "FILE<TAB>SNIFF<TAB>COUNT", SNIFF being the message
// source without its last part (Generic.WhiteSpace.ScopeIndent.Incorrect ->
// Generic.WhiteSpace.ScopeIndent). With the argument "messages" it also
// prints each message as "@<TAB>FILE<TAB>SNIFF<TAB>LINE<TAB>TEXT" (tabs and
// line breaks in TEXT become spaces). A report that does not decode prints
// "error" and exits 1.
$report = json_decode(stream_get_contents(STDIN), true);
if (!is_array($report) || !isset($report['files'])) {
    echo "error\n";
    exit(1);
}
$messages = ($argv[1] ?? '') === 'messages';
foreach ($report['files'] as $file => $entry) {
    $counts = [];
    foreach ($entry['messages'] ?? [] as $message) {
        $parts = explode('.', $message['source'] ?? '');
        $sniff = implode('.', array_slice($parts, 0, 3));
        $counts[$sniff] = ($counts[$sniff] ?? 0) + 1;
        if ($messages) {
            $text = preg_replace('/[\t\r\n]+/', ' ', $message['message'] ?? '');
            echo "@\t", basename($file), "\t", $sniff, "\t", (int)($message['line'] ?? 0), "\t", $text, "\n";
        }
    }
    ksort($counts);
    foreach ($counts as $sniff => $count) {
        echo basename($file), "\t", $sniff, "\t", $count, "\n";
    }
}
