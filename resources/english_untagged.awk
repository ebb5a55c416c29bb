# Makes English the untagged language of a desktop entry or an XML file that msgfmt translated
# from its French source: msgfmt leaves each French text untagged and adds one tagged copy per
# catalogue; the desktop, like the programs, falls back on the untagged text for a language
# without a catalogue, and that text is English. So each untagged text takes its English
# translation and the French moves to a copy tagged "fr"; the copy tagged "en" goes.
#
#   awk -v kind=desktop|xml -f english_untagged.awk INPUT > OUTPUT
#
# A desktop entry: "Key[en]=..." gives "Key=..."'s English. An XML file: a line
# '<tag xml:lang="en">...</tag>' (msgfmt writes each translation on one line) gives the English
# of the untagged <tag> element with text only that comes before it (msgfmt puts the
# translations right after their source), which may span lines. Exits 1 on an English text
# without its French source.

{ lines[NR] = $0 }

function trim(text) {
    gsub(/[ \t\n]+/, " ", text)
    sub(/^ /, "", text)
    sub(/ $/, "", text)
    return text
}

function fail(message) {
    print FILENAME ": " message > "/dev/stderr"
    failed = 1
    exit 1
}

function desktop(    i, key, english) {
    for (i = 1; i <= NR; i++) {
        if (match(lines[i], /^[A-Za-z0-9-]+\[en\]=/)) {
            key = substr(lines[i], 1, RLENGTH - 5)
            english[key] = substr(lines[i], RLENGTH + 1)
            drop[i] = 1
        }
    }
    for (i = 1; i <= NR; i++) {
        if (match(lines[i], /^[A-Za-z0-9-]+=/)) {
            key = substr(lines[i], 1, RLENGTH - 1)
            if (key in english) {
                lines[i] = key "=" english[key] "\n" key "[fr]=" substr(lines[i], RLENGTH + 1)
                delete english[key]
            }
        }
    }
    for (key in english) fail("the English " key " has no French source")
}

# The untagged element that starts at line i, if it holds text only: sets source_* and
# returns 1.
function untagged_leaf(i,    tag, open, rest, text, j, end) {
    if (!match(lines[i], /^[ \t]*<[a-z_]+( [^>]*)?>/) || lines[i] ~ /xml:lang=/ ||
        lines[i] ~ /\/>/) {
        return 0
    }
    open = substr(lines[i], 1, RLENGTH)
    rest = substr(lines[i], RLENGTH + 1)
    tag = open
    sub(/^[ \t]*</, "", tag)
    sub(/[ >].*$/, "", tag)
    end = "</" tag ">"
    text = ""
    for (j = i; j <= NR; j++) {
        if (index(rest, end)) {
            text = text " " substr(rest, 1, index(rest, end) - 1)
            break
        }
        text = text " " rest
        rest = lines[j + 1]
    }
    if (j > NR || text ~ /</) return 0
    source_tag = tag
    source_open = open
    source_first = i
    source_last = j
    source_text = trim(text)
    return 1
}

function xml(    i, j, tag, indent, english) {
    for (i = 1; i <= NR; i++) {
        if (untagged_leaf(i)) {
            first[source_tag] = source_first
            last[source_tag] = source_last
            opening[source_tag] = source_open
            french[source_tag] = source_text
            continue
        }
        if (!match(lines[i], /^[ \t]*<[a-z_]+ xml:lang="en">[^<]*<\/[a-z_]+>[ \t]*$/)) continue
        tag = lines[i]
        sub(/^[ \t]*</, "", tag)
        sub(/ .*$/, "", tag)
        if (!(tag in first)) fail("line " i ": the English <" tag "> has no French source")
        english = lines[i]
        sub(/^[^>]*>/, "", english)
        sub(/<\/[a-z_]+>[ \t]*$/, "", english)
        indent = lines[i]
        sub(/<.*$/, "", indent)
        lines[first[tag]] = opening[tag] english "</" tag ">"
        for (j = first[tag] + 1; j <= last[tag]; j++) drop[j] = 1
        lines[i] = indent "<" tag " xml:lang=\"fr\">" french[tag] "</" tag ">"
        delete first[tag]
    }
}

END {
    if (failed) exit 1
    if (kind == "desktop") {
        desktop()
    } else if (kind == "xml") {
        xml()
    } else {
        fail("kind is neither desktop nor xml")
    }
    if (failed) exit 1
    for (i = 1; i <= NR; i++) {
        if (!(i in drop)) print lines[i]
    }
}
