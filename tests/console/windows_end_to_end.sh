#!/usr/bin/env bash
# tarnwick-convert.exe under Wine, end to end: for both sample exports it must write byte for byte what
# the Linux converter writes, with non-ASCII collection and export paths (Greek and Cyrillic too, which
# the ANSI code page of `argv` cannot hold); its messages reach a
# redirected standard error as UTF-8 (lines end in CRLF, as the C runtime's text mode writes them) and
# a console as the same characters; titles that Windows refuses in a file name or takes for a device
# get names that it takes; a folder typed with a blank at its end is one folder for the whole run.
# Every label of the table of encoding names is read by both or refused by both with one reason.
#   windows_end_to_end.sh WINE CONVERT_EXE LINUX_CONVERT SAMPLES_DIR ENCODING_TABLE_SOURCE
set -uo pipefail
wine=$1 exe=$2 linux=$3 samples=$4 table=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The Windows form of a Linux path: Wine shows the Linux root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
run_windows() { "$wine" "$exe" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/status"; }

[[ -x "$linux" ]] || { echo "the Linux converter $linux is missing: build the dev preset first" >&2; exit 1; }

found_sample=false
for sample in collection-4-titles.xml collection-32-titles.xml; do
    [[ -f "$samples/$sample" ]] || continue
    found_sample=true
    mkdir -p "$work/linux-$sample" "$work/Sammlung ä Ω/$sample" "$work/Zoë Жанр Ausgabe/$sample"
    "$linux" "$samples/$sample" "$work/linux-$sample" >/dev/null || fail "$sample: the Linux converter failed"
    cp "$samples/$sample" "$work/Sammlung ä Ω/$sample/Sammlung é.xml"
    run_windows "$(windows_path "$work/Sammlung ä Ω/$sample/Sammlung é.xml")" \
        "$(windows_path "$work/Zoë Жанр Ausgabe/$sample")"
    [[ "$(cat "$work/status")" == 0 && "$(cat "$work/out")" == $'Finished!\r' ]] ||
        fail "$sample: status $(cat "$work/status"), out '$(cat "$work/out")', err '$(cat "$work/err")'"
    [[ -n "$(ls "$work/linux-$sample")" ]] || fail "$sample: nothing written"
    diff -r "$work/linux-$sample" "$work/Zoë Жанр Ausgabe/$sample" >&2 || fail "$sample: the files differ"
done
if ! $found_sample; then
    # A CI machine always has the samples beside the checkout: there, their absence is a failure.
    [[ -z ${CI:-} ]] || fail "the sample exports are missing in $samples, and CI is set"
    echo "sample exports not found: only the generic checks run"
fi

cat >"$work/c.xml" <<'XML'
<Collection><DVD><Title>Zoë</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>
XML
sed 's/Zoë/A|B/' "$work/c.xml" >"$work/refused.xml"
mkdir -p "$work/out-folder"

# Two missing non-ASCII levels, made by --create-folder.
run_windows "$(windows_path "$work/c.xml")" "$(windows_path "$work/Neu ü/Zoë")" --create-folder
[[ "$(cat "$work/status")" == 0 ]] || fail "--create-folder: $(cat "$work/err")"
cmp -s "$work/Neu ü/Zoë/Zoë_1A.dvdid.xml" <("$linux" "$work/c.xml" "$work/out-folder" >/dev/null &&
    cat "$work/out-folder/Zoë_1A.dvdid.xml") || fail "--create-folder: the file differs or is missing"

# A missing folder is named in the message as typed, in UTF-8.
missing=$(windows_path "$work/Zoë fehlt")
run_windows "$(windows_path "$work/c.xml")" "$missing"
[[ "$(cat "$work/status")" == 1 ]] || fail "missing folder: status $(cat "$work/status")"
grep -qF "\"$missing\"" "$work/err" || fail "missing folder: '$missing' not in '$(cat "$work/err")'"

# On a console (a pseudo-terminal, which Wine turns into one) the message shows the text as it is;
# bytes written past WriteConsoleW would come out in the console's code page, garbled.
console_folder=$(windows_path "$work/Zoë Жанр")
LANG=C.UTF-8 timeout 120 script -qec "'$wine' '$exe' '$(windows_path "$work/c.xml")' '$console_folder'" /dev/null \
    >"$work/console" 2>&1
grep -qF "Zoë Жанр" "$work/console" || fail "console: 'Zoë Жанр' not shown in: $(cat -v "$work/console")"

# Titles with characters that Windows refuses in a file name, or that it takes for a device, and titles
# too long for a file name (cut to 255 bytes on Linux; on Windows to 255 UTF-16 units, and to 255 bytes
# on Wine's drives, which refuse more): the run goes on past them, and each file holds what the Linux
# converter writes under the Linux name (title@Linux name@Windows name).
times() { local i text=; for ((i = 0; i < $1; i++)); do text+=$2; done; printf '%s' "$text"; }
long_ascii=$(times 243 a) cut_ascii=$(times 242 a)
long_sun=$(times 300 日) cut_sun=$(times 80 日)
long_acute=$(times 122 é) cut_acute=$(times 121 é)
long_mark=$(times 241 a)$'e\xcc\x81'
names=(
    "$long_ascii@${cut_ascii}_1A.dvdid.xml@${cut_ascii}_1A.dvdid.xml"
    "$long_sun@${cut_sun}_1A.dvdid.xml@${cut_sun}_1A.dvdid.xml"
    "$long_acute@${cut_acute}_1A.dvdid.xml@${cut_acute}_1A.dvdid.xml"
    "$long_mark@${cut_ascii%a}_1A.dvdid.xml@${cut_ascii%a}_1A.dvdid.xml"
    'Love | Hate@Love | Hate_1A.dvdid.xml@Love  Hate_1A.dvdid.xml'
    'Line&#10;break&#9;tab@Line'$'\n''break'$'\t''tab_1A.dvdid.xml@Line break tab_1A.dvdid.xml'
    'CON.txt@CON.txt_1A.dvdid.xml@_CON.txt_1A.dvdid.xml'
    'nul.x@nul.x_1A.dvdid.xml@_nul.x_1A.dvdid.xml'
    'After them@After them_1A.dvdid.xml@After them_1A.dvdid.xml'
)
{
    echo '<Collection>'
    for entry in "${names[@]}"; do
        echo "<DVD><Title>${entry%%@*}</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD>"
    done
    echo '</Collection>'
} >"$work/names.xml"
mkdir -p "$work/names-linux" "$work/names-windows"
"$linux" "$work/names.xml" "$work/names-linux" >/dev/null || fail "names: the Linux converter failed"
run_windows "$(windows_path "$work/names.xml")" "$(windows_path "$work/names-windows")"
[[ "$(cat "$work/status")" == 0 ]] || fail "names: status $(cat "$work/status"), err '$(cat "$work/err")'"
for entry in "${names[@]}"; do
    linux_name=${entry#*@}
    linux_name=${linux_name%@*}
    windows_name=${entry##*@}
    cmp -s "$work/names-linux/$linux_name" "$work/names-windows/$windows_name" ||
        fail "names: '$windows_name' differs from the Linux '$linux_name' or is missing"
done
[[ $(ls -A "$work/names-windows" | wc -l) == "${#names[@]}" ]] ||
    fail "names: other files written: $(ls -A "$work/names-windows")"

# Every code page that the Linux build reads through iconv: a small collection with characters of its
# script in the titles (and so in the file names) gives byte-equal files on both builds, and a byte that
# the code page leaves undefined is refused by both with the same reason. Entries: the encoding as
# declared, the encoding that iconv writes the titles in, the titles, the undefined bytes ("" where
# every byte is defined).
encodings=(
    'windows-874@WINDOWS-874@ภาพยนตร์ไทย@\x81'
    'windows-1250@WINDOWS-1250@Żółć – Čeština@\x81'
    'windows-1251@WINDOWS-1251@Война и мир@\x98'
    'windows-1253@WINDOWS-1253@Ζορμπάς ο Έλληνας@\xAA'
    'windows-1254@WINDOWS-1254@Ağır Roman – Şişli@\x81'
    'windows-1255@WINDOWS-1255@שׁלום בית – בּ@\xCA'
    'windows-1256@WINDOWS-1256@فيلم عربي@'
    'windows-1257@WINDOWS-1257@Ąžuolas – Rīga@\x81'
    'windows-1258@WINDOWS-1258@Việt Nam – Mùa hè chiều thẳng đứng@\x81'
    'cp1251@WINDOWS-1251@Солярис@\x98'
    'KOI8-R@KOI8-R@Солярис@'
    'KOI8-U@KOI8-U@Їжак і ґудзик ╝╬@'
    'Shift_JIS@SHIFT_JIS@千と千尋の神隠し ｶﾀｶﾅ@\x85\x40'
    'CP932@CP932@①㈱～千と千尋@\x85\x40'
    'EUC-JP@EUC-JP@となりのトトロ ｶﾅ@\xA1\x30'
    'GB2312@GB2312@卧虎藏龙@\x81\x40'
    'GBK@GBK@卧虎藏龙 镕@\xA1\x40'
    'Big5@BIG5@臥虎藏龍@\x81\x40'
    'EUC-KR@EUC-KR@올드보이@\xA1\x41'
    'CP949@CP949@올드보이 똠방각하@\xC9\xA1'
    'ISO-8859-7@ISO-8859-7@Ελληνικά@\xAE'
    'ISO-8859-6@ISO-8859-6@فيلم@\xA1'
    'latin1@ISO-8859-1@Café Müller@'
    'latin-1@ISO-8859-1@Café Müller@'
    'l1@ISO-8859-1@Café Müller@'
    'ISO_8859-1@ISO-8859-1@Café Müller@'
    'x-cp1252@WINDOWS-1252@Café – €@'
    'ks_c_5601-1987@CP949@올드보이 똠방각하@\xC9\xA1'
    'windows-949@CP949@올드보이 똠방각하@\xC9\xA1'
    'windows-932@CP932@①㈱～千と千尋@\x85\x40'
    'x-sjis@SHIFT_JIS@千と千尋の神隠し@\x85\x40'
    'windows-950@BIG5@臥虎藏龍@\x81\x40'
    'x-gbk@GBK@卧虎藏龙 镕@\xA1\x40'
    'latin2@ISO-8859-2@Żółć Čeština@'
    'ISO_8859-15@ISO-8859-15@Café €@'
    'koi8@KOI8-R@Солярис@'
)
# The reason after the collection's path, which each build writes in its own form.
reason_of() { sed -n 's/^tarnwick-convert: invalid collection file "[^"]*": //p' "$1"; }
for entry in "${encodings[@]}"; do
    IFS='@' read -r declared written titles bad <<<"$entry"
    dir=$work/enc-$declared
    mkdir -p "$dir/linux" "$dir/windows" "$dir/linux-bad" "$dir/windows-bad"
    {
        printf '<?xml version="1.0" encoding="%s"?>\n<Collection>\n' "$declared"
        printf '<DVD><Title>%s</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD>\n' "$titles" "$titles 2"
        printf '</Collection>\n'
    } | iconv -f UTF-8 -t "$written" >"$dir/c.xml" || { fail "$declared: iconv cannot write the titles"; continue; }
    "$linux" "$dir/c.xml" "$dir/linux" >/dev/null 2>"$dir/linux.err" || fail "$declared: Linux: $(cat "$dir/linux.err")"
    run_windows "$(windows_path "$dir/c.xml")" "$(windows_path "$dir/windows")"
    [[ "$(cat "$work/status")" == 0 ]] || fail "$declared: Windows: $(cat "$work/err")"
    [[ $(ls "$dir/linux" | wc -l) == 2 ]] || fail "$declared: the Linux converter wrote $(ls "$dir/linux")"
    diff -r "$dir/linux" "$dir/windows" >&2 || fail "$declared: the files differ"
    [[ -n $bad ]] || continue
    # The undefined bytes in the middle of a title.
    { head -c -1 "$dir/c.xml" | sed '$d' | sed '$d'; printf '<DVD><Title>x'; printf "$bad"; printf 'y</Title></DVD>\n</Collection>\n'; } >"$dir/bad.xml"
    "$linux" "$dir/bad.xml" "$dir/linux-bad" >/dev/null 2>"$dir/linux-bad.err"
    linux_status=$?
    run_windows "$(windows_path "$dir/bad.xml")" "$(windows_path "$dir/windows-bad")"
    [[ $linux_status == 1 && "$(cat "$work/status")" == 1 ]] ||
        fail "$declared: undefined bytes: status $linux_status on Linux, $(cat "$work/status") on Windows"
    [[ "$(reason_of "$dir/linux-bad.err")" == "$(reason_of "$work/err" | tr -d '\r')" &&
        "$(reason_of "$dir/linux-bad.err")" == *"not valid $declared"* ]] ||
        fail "$declared: reasons '$(reason_of "$dir/linux-bad.err")' and '$(reason_of "$work/err")'"
done

# Every label of the table of encoding names, as its source spells it: a collection that declares it is
# converted by both builds into byte-equal files, or refused by both with one reason. Where Windows has
# the code page and this system does not (Wine has no GB18030), the Windows build says so by name.
labels=$(sed -n '/^constexpr const char\* kUtf8/,/^};/p' "$table" | sed 's://.*$::' | grep -o '"[^"]*"' |
    tr -d '"' | sort -fu)
[[ $(wc -l <<<"$labels") -gt 150 ]] || fail "the table of encoding names in $table gave only: $labels"
while read -r label; do
    dir=$work/label-$label
    mkdir -p "$dir/linux" "$dir/windows"
    printf '<?xml version="1.0" encoding="%s"?>\n<Collection><DVD><Title>Label test</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>\n' \
        "$label" >"$dir/c.xml"
    "$linux" "$dir/c.xml" "$dir/linux" >/dev/null 2>"$dir/linux.err"
    linux_status=$?
    run_windows "$(windows_path "$dir/c.xml")" "$(windows_path "$dir/windows")"
    windows_status=$(cat "$work/status")
    if [[ $linux_status == 0 && $windows_status == 0 ]]; then
        diff -r "$dir/linux" "$dir/windows" >&2 || fail "label $label: the files differ"
        [[ -n "$(ls "$dir/linux")" ]] || fail "label $label: nothing written"
    elif [[ $linux_status == 1 && $windows_status == 1 ]]; then
        [[ "$(reason_of "$dir/linux.err")" == "$(reason_of "$work/err" | tr -d '\r')" ]] ||
            fail "label $label: reasons '$(reason_of "$dir/linux.err")' and '$(reason_of "$work/err")'"
    elif [[ $linux_status == 0 && $windows_status == 1 ]] && grep -q "but this system has no code page" "$work/err"; then
        :
    else
        fail "label $label: status $linux_status on Linux ($(cat "$dir/linux.err")), $windows_status on Windows ($(cat "$work/err"))"
    fi
done <<<"$labels"

# The NEC and IBM characters that Japanese Windows writes under the label Shift_JIS: Windows reads them,
# glibc's SHIFT_JIS refuses them.
mkdir -p "$work/nec"
printf '<?xml version="1.0" encoding="Shift_JIS"?><Collection><DVD><Title>①㈱</Title><Discs><Disc><DiscIDSideA>3482D75624A7364D</DiscIDSideA></Disc></Discs></DVD></Collection>' |
    iconv -f UTF-8 -t CP932 >"$work/nec.xml"
run_windows "$(windows_path "$work/nec.xml")" "$(windows_path "$work/nec")"
[[ "$(cat "$work/status")" == 0 && -f "$work/nec/①㈱_1A.dvdid.xml" ]] || fail "Shift_JIS with NEC characters: $(cat "$work/err")"

# A folder typed with a blank at its end: Windows makes "Trail" of it, and the test, the creation and
# the files all take that one folder; so does the next run with the separator that the window adds.
mkdir -p "$work/settle"
for typed in 'Trail ' 'Trail \' 'Trail'; do
    run_windows "$(windows_path "$work/c.xml")" "$(windows_path "$work/settle")\\$typed" --create-folder
    [[ "$(cat "$work/status")" == 0 ]] || fail "settled folder '$typed': $(cat "$work/err")"
    [[ "$(ls -A "$work/settle")" == Trail && "$(ls -A "$work/settle/Trail")" == 'Zoë_1A.dvdid.xml' ]] ||
        fail "settled folder '$typed': $(cd "$work/settle" && find . | tr '\n' ' ')"
done

exit $((failures > 0))
