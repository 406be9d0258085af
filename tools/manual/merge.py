#!/usr/bin/env python3
"""Merges the reflection dumps of several PHP builds into the manual books.

    merge.py OUT_DIR BUILD.json...

Each BUILD.json is written by reflect.php. The first dump named with the label
"debian-" (or else the newest version) gives a declaration its signature; the
others only add declarations it lacks and the version facts. Every one of the
book names gets a file OUT_DIR/<book>.json.gz, empty books included, and
OUT_DIR/PROVENANCE.md says how they were made.

Output is deterministic: entries sorted by name, keys in the order of the book
format, absent members left out, gzip without a time stamp.
"""

import gzip
import json
import os
import sys

BOOKS = """apache apcu bc bzip2 calendar cmark com componere composer ctype cubrid curl dba dbase default dio dom
ds eio enchant ev event exif expect fann fdf ffi fileinfo filesystem filter fpm ftp gearman gender geoip gettext
gmagick gmp gnupg hash hrtime ibase ibm-db2 iconv igbinary image imagick imap info inotify intl json ldap libxml lua
luasandbox lzf mail mailparse mbstring mcrypt memcache memcached mhash mongodb mqseries mysql-xdevapi mysql mysqli
network newrelic oauth oci8 opcache openal openssl parallel parle password pcntl pcre pdo-odbc pdo pdo_mysql pgsql
phar php-amqp phpdbg posix ps pspell pthreads quickhash radius random rar readline recode redis reflection rnp
rpminfo rrd runkit7 scalar_objects scoutapm seaslog sem session shmop simdjson simplexml snmp soap sockets sodium
solr spl sqlite3 sqlsrv ssdeep ssh2 stats stomp stream svm svn swoole sync taint tcpwrap tidy tokenizer trader ui
uodbc uopz uri url v8js varnish wddx win32service wincache wkhtmltox wordpress xattr xdebug xdiff xhprof xlswriter
xml xmldiff xmlreader xmlrpc xmlwriter xpass xsl yac yaconf yaf yaml yar yaz zip zlib zmq zookeeper""".split()
assert len(BOOKS) == 168 and len(set(BOOKS)) == 168

# Reflected extension name (lower case) -> book. Extensions missing here have
# no book of their own and are left out of the books (listed in PROVENANCE.md).
EXTENSION_BOOKS = {
    "core": "default", "date": "default", "standard": "default",
    "amqp": "php-amqp", "apcu": "apcu", "bcmath": "bc", "bz2": "bzip2", "calendar": "calendar",
    "ctype": "ctype", "curl": "curl", "dba": "dba", "dom": "dom", "ds": "ds", "enchant": "enchant",
    "exif": "exif", "ffi": "ffi", "fileinfo": "fileinfo", "filter": "filter", "ftp": "ftp",
    "gd": "image", "gearman": "gearman", "gettext": "gettext", "gmagick": "gmagick", "gmp": "gmp",
    "gnupg": "gnupg", "hash": "hash", "iconv": "iconv", "igbinary": "igbinary", "imagick": "imagick",
    "imap": "imap", "interbase": "ibase", "intl": "intl", "json": "json", "ldap": "ldap",
    "libxml": "libxml", "mailparse": "mailparse", "mbstring": "mbstring", "mcrypt": "mcrypt",
    "memcache": "memcache", "memcached": "memcached", "mongodb": "mongodb", "mysqli": "mysqli",
    "mysqlnd": "mysqli", "oauth": "oauth", "odbc": "uodbc", "opcache": "opcache",
    "zend opcache": "opcache", "openssl": "openssl", "pcntl": "pcntl", "pcre": "pcre", "pdo": "pdo",
    "pdo_mysql": "pdo_mysql", "pdo_odbc": "pdo-odbc", "pdo_sqlite": "pdo", "pdo_pgsql": "pdo",
    "pdo_dblib": "pdo", "pdo_firebird": "pdo", "pgsql": "pgsql", "phar": "phar", "posix": "posix",
    "ps": "ps", "pspell": "pspell", "random": "random", "readline": "readline", "redis": "redis",
    "reflection": "reflection", "rrd": "rrd", "session": "session", "shmop": "shmop",
    "simplexml": "simplexml", "snmp": "snmp", "soap": "soap", "sockets": "sockets", "sodium": "sodium",
    "solr": "solr", "spl": "spl", "sqlite3": "sqlite3", "ssh2": "ssh2", "stomp": "stomp",
    "sysvmsg": "sem", "sysvsem": "sem", "sysvshm": "sem", "tidy": "tidy", "tokenizer": "tokenizer",
    "uopz": "uopz", "uri": "uri", "xdebug": "xdebug", "xml": "xml", "xmlreader": "xmlreader",
    "xmlrpc": "xmlrpc", "xmlwriter": "xmlwriter", "xsl": "xsl", "yac": "yac", "yaml": "yaml",
    "zip": "zip", "zlib": "zlib", "zmq": "zmq",
}
assert all(b in BOOKS for b in EXTENSION_BOOKS.values())

# Families of the standard extension that have a book of their own.
STANDARD_FUNCTIONS = {
    "filesystem": """basename chgrp chmod chown clearstatcache copy dirname disk_free_space disk_total_space
        diskfreespace fclose fdatasync feof fflush fgetc fgetcsv fgets file file_exists file_get_contents
        file_put_contents fileatime filectime filegroup fileinode filemtime fileowner fileperms filesize filetype
        flock fnmatch fopen fpassthru fputcsv fputs fread fscanf fseek fstat fsync ftell ftruncate fwrite glob
        is_dir is_executable is_file is_link is_readable is_uploaded_file is_writable is_writeable lchgrp lchown
        link linkinfo lstat mkdir move_uploaded_file parse_ini_file parse_ini_string pathinfo pclose popen
        readfile readlink realpath realpath_cache_get realpath_cache_size rename rewind rmdir set_file_buffer
        stat symlink tempnam tmpfile touch umask unlink""",
    "network": """checkdnsrr closelog dns_check_record dns_get_mx dns_get_record fsockopen gethostbyaddr
        gethostbyname gethostbynamel gethostname getmxrr getprotobyname getprotobynumber getservbyname
        getservbyport header header_register_callback header_remove headers_list headers_sent
        http_clear_last_response_headers http_get_last_response_headers http_response_code inet_ntop inet_pton
        ip2long long2ip net_get_interfaces openlog pfsockopen request_parse_body setcookie setrawcookie
        socket_get_status socket_set_blocking socket_set_timeout syslog""",
    "mail": "ezmlm_hash mail",
    "info": """assert assert_options cli_get_process_title cli_set_process_title dl get_cfg_var get_current_user
        get_include_path get_magic_quotes_gpc get_magic_quotes_runtime getenv getlastmod getmygid getmyinode
        getmypid getmyuid getopt getrusage ini_alter ini_get ini_get_all ini_parse_quantity ini_restore ini_set
        memory_get_peak_usage memory_get_usage memory_reset_peak_usage php_ini_loaded_file php_ini_scanned_files
        php_sapi_name php_uname phpcredits phpinfo phpversion putenv set_include_path set_time_limit
        sys_get_temp_dir version_compare zend_thread_id""",
    "url": """base64_decode base64_encode get_headers get_meta_tags http_build_query parse_url rawurldecode
        rawurlencode urldecode urlencode""",
    "password": "password_algos password_get_info password_hash password_needs_rehash password_verify",
}
STANDARD_FUNCTION_BOOK = {n: book for book, names in STANDARD_FUNCTIONS.items() for n in names.split()}
STANDARD_FUNCTION_PREFIXES = [("stream_", "stream")]
STANDARD_CLASSES = {"php_user_filter": "stream"}
STANDARD_CONSTANT_PREFIXES = [
    ("SEEK_", "filesystem"), ("LOCK_", "filesystem"), ("GLOB_", "filesystem"), ("PATHINFO_", "filesystem"),
    ("FILE_", "filesystem"), ("FNM_", "filesystem"), ("INI_SCANNER_", "filesystem"),
    ("STREAM_", "stream"), ("PSFS_", "stream"), ("PHP_URL_", "url"), ("PHP_QUERY_", "url"),
    ("PASSWORD_", "password"), ("DNS_", "network"), ("LOG_", "network"), ("INFO_", "info"),
    ("CREDITS_", "info"), ("ASSERT_", "info"),
]

VERSIONS = ["7.4", "8.0", "8.1", "8.2", "8.3", "8.4", "8.5"]
# Extensions that became part of every build in a version: before it their
# declarations did not exist, so absence there is a fact, not a missing build.
ALWAYS_BUILT_SINCE = {"random": "8.2"}


def vkey(v):
    major, minor = v.split(".")[:2]
    return (int(major), int(minor))


def book_of_function(ext, name):
    ext = ext.lower()
    if ext == "standard":
        lower = name.lower()
        if lower in STANDARD_FUNCTION_BOOK:
            return STANDARD_FUNCTION_BOOK[lower]
        for prefix, book in STANDARD_FUNCTION_PREFIXES:
            if lower.startswith(prefix):
                return book
    return EXTENSION_BOOKS.get(ext)


def book_of_class(ext, name):
    if ext.lower() == "standard" and name.lower() in STANDARD_CLASSES:
        return STANDARD_CLASSES[name.lower()]
    return EXTENSION_BOOKS.get(ext.lower())


def book_of_constant(ext, name):
    if ext.lower() == "standard":
        for prefix, book in STANDARD_CONSTANT_PREFIXES:
            if name.startswith(prefix):
                return book
    return EXTENSION_BOOKS.get(ext.lower())


def help_name(name):
    """The manual's page-name form of a name: no leading "__", "_" and "\\" as "-", lower case."""
    if name.startswith("__"):
        name = name[2:]
    return name.replace("_", "-").replace("\\", "-").lower()


class Build:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        self.path = path
        self.label = os.path.basename(path).rsplit(".json", 1)[0]
        self.full_version = doc["version"]
        self.version = ".".join(doc["version"].split(".")[:2])
        self.extensions = {e.lower() for e in doc["extensions"]}
        self.functions = {f["name"].lower(): f for f in doc["functions"]}
        self.classes = {c["name"].lower(): c for c in doc["classes"]}
        self.constants = {c["name"]: c for c in doc["constants"]}
        for c in self.classes.values():
            c["_methods"] = {m["name"].lower(): m for m in c["methods"]}
            c["_constants"] = {k["name"]: k for k in c["constants"]}
            c["_properties"] = {p["name"]: p for p in c["properties"]}


class Merger:
    def __init__(self, builds):
        # Signature priority: the Debian build (every packaged extension), then newest first.
        self.builds = sorted(builds, key=lambda b: (not b.label.startswith("debian-"), tuple(-x for x in vkey(b.version))))
        # Availability comes from the series of builds with one configuration (the WebAssembly
        # builds): a declaration that only the Debian build has (ftok, the process functions)
        # depends on how PHP was configured, not on its version.
        self.series = [b for b in builds if not b.label.startswith("debian-")] or builds
        self.versions = [v for v in VERSIONS if any(b.version == v for b in self.series)]
        self.ext_by_version = {v: set() for v in self.versions}
        for b in self.series:
            self.ext_by_version[b.version] |= b.extensions

    def ext_known_absent(self, ext, version):
        """True when a build of the version has the extension, so a missing declaration was really missing."""
        ext = ext.lower()
        if ext in self.ext_by_version[version]:
            return True
        since = ALWAYS_BUILT_SINCE.get(ext)
        return since is not None and vkey(version) < vkey(since)

    def compatibility(self, ext, present, deprecated, scope):
        """present/deprecated: sets of versions; scope: the versions the parent exists in."""
        c = {}
        if present and all(v in present or self.ext_known_absent(ext, v) for v in scope):
            first, last = min(present, key=vkey), max(present, key=vkey)
            low = "" if first == scope[0] else first
            high = "" if last == scope[-1] else last
            if low or high:
                c["a"] = (low or "*") + "-" + (high or "*")
        dep = sorted(deprecated, key=vkey)
        if dep:
            c["d"] = dep[0]
        return c or None

    def facts(self, lookup):
        """(primary entry, versions present, versions deprecated) over all builds."""
        primary, present, deprecated = None, set(), set()
        for b in self.builds:
            e = lookup(b)
            if e is None:
                continue
            if primary is None:
                primary = e
            if b in self.series:
                present.add(b.version)
            if e.get("deprecated"):
                deprecated.add(b.version)
        return primary, present, deprecated

    def merge(self):
        books = {name: {"f": [], "c": [], "t": []} for name in BOOKS}
        dropped = {}
        scope = self.versions

        def drop(ext):
            dropped[ext] = dropped.get(ext, 0) + 1

        for key in sorted({k for b in self.builds for k in b.functions}):
            f, present, deprecated = self.facts(lambda b: b.functions.get(key))
            book = book_of_function(f["ext"], f["name"])
            if book is None:
                drop(f["ext"])
                continue
            entry = routine(f, book, "function." + help_name(f["name"]))
            set_compat(entry, self.compatibility(f["ext"], present, deprecated, scope))
            books[book]["f"].append(entry)

        for key in sorted({k for b in self.builds for k in b.classes}):
            c, present, deprecated = self.facts(lambda b: b.classes.get(key))
            book = book_of_class(c["ext"], c["name"])
            if book is None:
                drop(c["ext"])
                continue
            own_scope = [v for v in scope if v in present]
            entry = self.type_entry(key, c, book, own_scope)
            set_compat(entry, self.compatibility(c["ext"], present, deprecated, scope))
            books[book]["t"].append(entry)

        for key in sorted({k for b in self.builds for k in b.constants}):
            k, present, deprecated = self.facts(lambda b: b.constants.get(key))
            book = book_of_constant(k["ext"], k["name"])
            if book is None:
                drop(k["ext"])
                continue
            entry = constant_or_property(k, book, 4096)
            set_compat(entry, self.compatibility(k["ext"], present, deprecated, scope))
            books[book]["c"].append(entry)

        for content in books.values():
            for listed in content.values():
                listed.sort(key=lambda e: (e["n"].lower(), e["n"]))
        return books, dropped

    def type_entry(self, key, c, book, scope):
        ext = c["ext"]
        kind_bits = {"class": 0, "interface": 128, "trait": 256, "enum": 512}[c["kind"]]
        bits = kind_bits
        if c.get("final"):
            bits |= 4
        if c.get("abstract"):
            bits |= 8
        if c.get("readonly"):
            bits |= 8192

        def member(table, name):
            return lambda b: b.classes[key][table].get(name) if key in b.classes else None

        methods = []
        for name in sorted({m for b in self.builds if key in b.classes for m in b.classes[key]["_methods"]}):
            m, present, deprecated = self.facts(member("_methods", name))
            e = routine(m, None, help_name(c["name"]) + "." + help_name(m["name"]), method_bits(m))
            set_compat(e, self.compatibility(ext, present, deprecated, scope))
            methods.append(e)
        members = []
        for name in sorted({k for b in self.builds if key in b.classes for k in b.classes[key]["_constants"]}):
            k, present, deprecated = self.facts(member("_constants", name))
            bits_k = 4096 | (1 if k.get("protected") else 0) | (2 if k.get("private") else 0)
            e = constant_or_property(k, None, bits_k)
            set_compat(e, self.compatibility(ext, present, deprecated, scope))
            members.append(e)
        for name in sorted({p for b in self.builds if key in b.classes for p in b.classes[key]["_properties"]}):
            p, present, deprecated = self.facts(member("_properties", name))
            bits_p = 2048
            for flag, bit in (("protected", 1), ("private", 2), ("final", 4), ("static", 16), ("readonly", 8192)):
                if p.get(flag):
                    bits_p |= bit
            e = constant_or_property(p, None, bits_p)
            set_compat(e, self.compatibility(ext, present, deprecated, scope))
            members.append(e)

        entry = {}
        if c.get("parent"):
            entry["b"] = c["parent"]
        if c["interfaces"]:
            entry["i"] = c["interfaces"]
        if methods:
            entry["m"] = methods
        if members:
            entry["p"] = members
        entry["e"] = book
        entry["n"] = c["name"]
        if bits:
            entry["a"] = bits
        entry["u"] = "class." + help_name(c["name"])
        return entry


def method_bits(m):
    bits = 0
    for flag, bit in (("protected", 1), ("private", 2), ("final", 4), ("abstract", 8), ("static", 16)):
        if m.get(flag):
            bits |= bit
    return bits


def routine(f, book, uri, bits=0):
    params = []
    for p in f["params"]:
        e = {"n": p["name"]}
        if "type" in p:
            e["h"] = p["type"]
        if p.get("byRef"):
            e["r"] = True
        if p.get("variadic"):
            e["..."] = True
        if "default" in p:
            e["v"] = p["default"]
        params.append(e)
    entry = {}
    if params:
        entry["p"] = params
    # A tentative return type is what the routine returns although it is not
    # declared yet: it is the documented type.
    if "returnType" not in f and "tentativeReturnType" in f:
        entry["t"] = f["tentativeReturnType"]
    if "returnType" in f:
        entry["h"] = f["returnType"]
    if book is not None:
        entry["e"] = book
    entry["n"] = f["name"]
    if bits:
        entry["a"] = bits
    entry["u"] = uri
    return entry


def constant_or_property(k, book, bits):
    entry = {}
    if "value" in k:
        entry["v"] = k["value"]
    if "type" in k:
        entry["t"] = k["type"]
    if book is not None:
        entry["e"] = book
    entry["n"] = k["name"]
    if bits:
        entry["a"] = bits
    return entry


def set_compat(entry, compat):
    """Places "c" after "a" and before "u", the order of the format's member table."""
    if not compat:
        return
    uri = entry.pop("u", None)
    entry["c"] = compat
    if uri is not None:
        entry["u"] = uri


def write_books(out_dir, books):
    os.makedirs(out_dir, exist_ok=True)
    sizes = {}
    for name, content in books.items():
        root = {k: v for k, v in content.items() if v}
        text = json.dumps(root, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        data = gzip.compress(text, compresslevel=9, mtime=0)
        with open(os.path.join(out_dir, name + ".json.gz"), "wb") as f:
            f.write(data)
        sizes[name] = (len(text), len(data), len(content["f"]), len(content["t"]), len(content["c"]))
    return sizes


def write_provenance(out_dir, builds, sizes, dropped):
    lines = [
        "# Manual books: provenance",
        "",
        "Generated by `tools/manual/generate.sh`: `tools/manual/reflect.php` reflects every built-in",
        "declaration of each PHP build below and `tools/manual/merge.py` merges the dumps into one",
        "gzip-compressed JSON book per name. Only reflection facts are recorded (names, parameters, types,",
        "defaults, modifiers, values, extensions, availability and deprecation); summaries and descriptions",
        "are empty and no manual text is copied. Signatures come from the Debian build when it has the",
        "declaration, else from the newest build that has it. Availability ranges come from the WebAssembly",
        "builds (one configuration for every version) and are given only where every version's build carries",
        "the declaring extension; deprecation comes from the first version of any build that reports it.",
        "CI does not regenerate the books.",
        "",
        "## Builds",
        "",
    ]
    for b in sorted(builds, key=lambda b: (vkey(b.version), b.label)):
        lines.append(f"- `{b.label}`: PHP {b.full_version}, {len(b.extensions)} extensions: "
                     + ", ".join(sorted(b.extensions)))
    lines += ["", "## Extensions without a book (left out)", ""]
    for ext in sorted(dropped):
        lines.append(f"- {ext}: {dropped[ext]} declarations")
    lines += ["", "## Books", "", "| book | JSON bytes | gzip bytes | functions | types | constants |",
              "|---|---|---|---|---|---|"]
    for name in sorted(sizes):
        s = sizes[name]
        lines.append(f"| {name} | {s[0]} | {s[1]} | {s[2]} | {s[3]} | {s[4]} |")
    total = sum(s[1] for s in sizes.values())
    lines += ["", f"Total compressed: {total} bytes in {len(sizes)} books.", ""]
    with open(os.path.join(out_dir, "PROVENANCE.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    out_dir = argv[1]
    builds = [Build(p) for p in argv[2:]]
    books, dropped = Merger(builds).merge()
    sizes = write_books(out_dir, books)
    write_provenance(out_dir, builds, sizes, dropped)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
