#!/bin/bash
# Makes the deep-scan corpus (tests/decode/corpus/) from the sources beside this script.
#
#   tests/decode/corpus-source/make.sh [OUTDIR]
#
# OUTDIR defaults to tests/decode/corpus. Only the generated files are written there; the files
# written by hand there (six text files, EXPECTED.tsv, README.md) stay as they are, so check the
# manifest against the new files (bench/corpus_recall.sh prints every difference) before
# committing.
#
# Needs, from Debian's packages: libreoffice-writer libreoffice-calc libreoffice-impress
# p7zip-full cpio zip zstd xz-utils bzip2 (scripts/install-deps takes them as arguments).
# Nothing else needs LibreOffice: its results are committed. It runs headless here with a
# throw-away profile that turns off the preview images of the OpenDocument files.
#
# A rerun gives the same texts but not the same bytes (LibreOffice stamps dates and ids), so
# rerun only to change the corpus, and then regenerate every file it makes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=$(mkdir -p "${1:-$here/../corpus}" && cd "${1:-$here/../corpus}" && pwd)
for tool in soffice 7z cpio zip zstd xz bzip2 gzip iconv base64; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (see the header of this script)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stamp=202403010000 # every file put into an archive gets this modification time

crlf() { sed 's/$/\r/'; }

# --- Text files: text.txt, page.html, data.json, config.js, register.xml and board.rtf are
# written by hand in the corpus itself; the UTF-16 files are made from UTF-8 sources ---
{ printf '\377\376'; crlf <"$here/phone-contacts.txt" | iconv -f UTF-8 -t UTF-16LE; } >"$out/utf16le-bom.txt"
iconv -f UTF-8 -t UTF-16LE <"$here/choir.txt" >"$out/utf16le.txt"
iconv -f UTF-8 -t UTF-16BE <"$here/reading-group.txt" >"$out/utf16be.txt"

# --- Office files and PDFs, converted by LibreOffice from the flat OpenDocument sources ---
mkdir -p "$work/profile/user" "$work/office"
cat >"$work/profile/user/registrymodifications.xcu" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
EOF
convert() { # convert FORMAT SOURCE...: LibreOffice writes SOURCE's name with FORMAT's extension
    local format=$1
    shift
    soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to "$format" \
        --outdir "$work/office" "$@" >"$work/soffice.log" 2>&1 || { cat "$work/soffice.log" >&2; exit 1; }
}
for format in docx odt doc rtf epub pdf; do convert "$format" "$here/letter.fodt"; done
convert pdf "$here/kerned.fodt"
for format in xlsx ods xls; do convert "$format" "$here/sheet.fods"; done
for format in pptx odp ppt; do convert "$format" "$here/slides.fodp"; done
convert docx "$here/rota.fodt"
for f in letter.docx letter.odt letter.doc letter.rtf letter.epub letter.pdf kerned.pdf \
    sheet.xlsx sheet.ods sheet.xls slides.pptx slides.odp slides.ppt; do
    [ -s "$work/office/$f" ] || { echo "$0: LibreOffice made no $f" >&2; exit 1; }
    cp "$work/office/$f" "$out/$f"
done

# --- Mail ---
b64() { printf '%s' "$1" | base64 -w 0; } # one encoded word's payload

# Quoted-printable: "=3D" before an address, soft line breaks inside the local part, inside
# the domain and right before the "@"; the breaks are placed by hand.
crlf >"$out/qp.eml" <<'EOF'
From: Agnes Wall <agnes.wall@example.org>
To: Garden list <members@fabrikam.net>
Subject: Leaving the list, and whom to ask
Date: Mon, 4 Mar 2024 09:30:00 +0100
MIME-Version: 1.0
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: quoted-printable

Hello Bj=C3=B6rn and everyone,

to leave the list, open
https://lists.example.org/leave?user=3Dbirger.sand@example.com
Questions about the list go to its owner, cecilia.strom@exa=
mple.net, or to her deputy at david.wiklund=
@fabrikam.net. The archivist is ebba.lin=
dgren@contoso.com.
Hall bookings: hall3@example.org

Agnes
EOF

# Base64 bodies: a plain-text part and an HTML part whose bold run splits an address.
ferry_text='Hello Ivan,

the new ferry timetable comes from jarl.petersen@example.org.
Cabin bookings: kerstin.ulf@contoso.com

Hilda
'
ferry_html='<p>Hello Ivan,</p>
<p>the new ferry timetable comes from <a href="mailto:jarl.petersen@example.org">Jarl Petersen</a>.</p>
<p>Cabin bookings: kerstin.ulf@contoso.com</p>
<p>Bicycles: <b>leo.v</b>inter@example.net</p>
'
{
    cat <<'EOF'
From: Hilda Mark <hilda.mark@example.com>
To: Ivan Orre <ivan.orre@fabrikam.net>
Subject: Ferry timetable
Date: Tue, 5 Mar 2024 09:15:00 +0100
MIME-Version: 1.0
Content-Type: multipart/alternative; boundary="alt-boundary"

--alt-boundary
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: base64

EOF
    printf '%s' "$ferry_text" | crlf | base64 -w 76
    cat <<'EOF'
--alt-boundary
Content-Type: text/html; charset=UTF-8
Content-Transfer-Encoding: base64

EOF
    printf '%s' "$ferry_html" | crlf | base64 -w 76
    echo '--alt-boundary--'
} | crlf >"$out/base64.eml"

# RFC 2047 encoded words: an address split over two Q words (Subject) and over two B words
# (Comments), one "=40"/"=2E" Q word (Organization), encoded display names.
crlf >"$out/encoded-words.eml" <<EOF
From: =?UTF-8?Q?Ir=C3=A9ne_Falk?= <irene.falk@example.org>
To: =?UTF-8?B?$(b64 'Jonathan Vik')?= <jonathan.vik@contoso.com>
Subject: =?UTF-8?Q?Keys:_ask_petra.l?= =?UTF-8?Q?und@example.com_first?=
Comments: =?UTF-8?B?$(b64 'Deputy: karl.nyman@exa')?= =?UTF-8?B?$(b64 'mple.net')?=
Organization: =?ISO-8859-1?Q?Boathouse_desk=2C_mikael=2Esten=40fabrikam=2Enet?=
Date: Wed, 6 Mar 2024 18:00:00 +0100
MIME-Version: 1.0
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: 7bit

Jonathan, the boathouse keys are with Petra this week; her address is in
the subject line.

Irene
EOF

# A base64 zip attachment holding a .docx: mbox > attachment > zip > docx > XML.
mkdir -p "$work/rota"
cp "$work/office/rota.docx" "$work/rota/rota.docx"
touch -t "$stamp" "$work/rota/rota.docx"
(cd "$work/rota" && zip -q -X rota.zip rota.docx)
attachment_message() {
    cat <<'EOF'
From: Nadia Berg <nadia.berg@example.org>
To: Olle Kron <olle.kron@contoso.com>
Subject: Rota for the harvest market
Date: Thu, 7 Mar 2024 12:00:00 +0100
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="mixed-boundary"

--mixed-boundary
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: 7bit

Hi Olle, the rota is in the attached zip. Changes to nadia.berg@example.org please.

--mixed-boundary
Content-Type: application/zip; name="rota.zip"
Content-Disposition: attachment; filename="rota.zip"
Content-Transfer-Encoding: base64

EOF
    base64 -w 76 "$work/rota/rota.zip"
    echo '--mixed-boundary--'
}
attachment_message | crlf >"$out/attachment.eml"

# An mbox of three messages (LF line ends, as mail spools write them): plain, quoted-printable
# with the same kinds of fragments as qp.eml, and the attachment message above.
{
    cat <<'EOF'
From rune.sjo@example.com Mon Mar  4 08:00:00 2024
From: Rune Sjo <rune.sjo@example.com>
To: sigrid.alm@fabrikam.net
Subject: Boathouse keys
Date: Mon, 4 Mar 2024 08:00:00 +0100

Sigrid, the keys are with the harbour office.
>From now on ask tage.nilsson@contoso.com for them.

From ulrika.hed@example.org Tue Mar  5 10:00:00 2024
From: Ulrika Hed <ulrika.hed@example.org>
To: members@example.net
Subject: Newsletter
Date: Tue, 5 Mar 2024 10:00:00 +0100
MIME-Version: 1.0
Content-Type: text/plain; charset=UTF-8
Content-Transfer-Encoding: quoted-printable

Read the newsletter online: https://news.example.org/read?to=3Dvalter.ek@example.com
Articles go to the editor, wivi.lang@fabri=
kam.net.

From nadia.berg@example.org Thu Mar  7 12:00:00 2024
EOF
    attachment_message
    echo
} >"$out/mailbox.mbox"

# --- Compressed streams of one log file ---
gzip -9 -n -c "$here/mail.log" >"$out/mail.log.gz"
bzip2 -9 -c "$here/mail.log" >"$out/mail.log.bz2"
xz -9 -c "$here/mail.log" >"$out/mail.log.xz"
zstd -q -19 -c "$here/mail.log" >"$out/mail.log.zst"

# --- Archives of one folder: a text file and a gzipped text file ---
mkdir -p "$work/archive/bundle/old"
cp "$here/bundle/notes.txt" "$work/archive/bundle/notes.txt"
gzip -9 -n -c "$here/bundle/minutes.txt" >"$work/archive/bundle/old/minutes.txt.gz"
find "$work/archive/bundle" -exec touch -t "$stamp" {} +
(
    cd "$work/archive"
    rm -f "$out/bundle.zip" "$out/bundle.7z"
    zip -q -X -r "$out/bundle.zip" bundle
    tar --sort=name --owner=0 --group=0 --numeric-owner -cf "$out/bundle.tar" bundle
    gzip -9 -n -c "$out/bundle.tar" >"$out/bundle.tar.gz"
    7z a -bd -bso0 "$out/bundle.7z" bundle
    find bundle | LC_ALL=C sort | cpio --quiet --reproducible -o -H newc >"$out/bundle.cpio"
)

# --- A jar: a zip with its manifest first ---
cp -r "$here/plugin" "$work/plugin"
find "$work/plugin" -exec touch -t "$stamp" {} +
rm -f "$out/plugin.jar"
(cd "$work/plugin" && zip -q -X -r "$out/plugin.jar" META-INF org)

echo "corpus written to $out"
