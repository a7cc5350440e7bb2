#!/usr/bin/python3
"""Writes the PDFs beside this script that the web view's PDF tests read.

The files are checked in, so neither the build nor the tests run this; run it again only to change
them (then check that the tests still say what the files hold). It needs Debian's python3 with
python3-fonttools, qpdf, and the font DejaVu Sans from fonts-dejavu-core:
    apt-get install python3-fonttools qpdf fonts-dejavu-core
    /usr/bin/python3 tests/platform/webkit/pdf/make-fixtures.py

composite.pdf   one page whose accented lines are drawn with an embedded composite font, as a word
                processor writes them: Type0 over a CIDFontType2 subset of DejaVu Sans, Identity-H
                encoding (two-byte glyph ids) and a ToUnicode map, content and font compressed.
object-streams.pdf  the same page with its objects packed in a compressed object stream and a
                cross-reference stream (qpdf --object-streams=generate).
encrypted.pdf   the same page encrypted (AES-256) with an owner password only: anyone may open it.
locked.pdf      the same page encrypted with a user password: it opens with that password only.
endless.pdf     two pages: the first shows a line of text, the second's content, compressed twice,
                inflates to 2 GiB of operands without an operator, which takes a reader many
                minutes to go through.
Check what each holds with `pdffonts composite.pdf` (CID TrueType, Identity-H, emb, uni),
`qpdf --show-xref object-streams.pdf` (objects "compressed" in a stream) and
`qpdf --show-encryption encrypted.pdf` / `locked.pdf`.
"""
import io
import os
import subprocess
import zlib

from fontTools import subset
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
# The lines the tests expect, byte for byte. The first names letters outside Latin-1 too, which a
# reader taking strings as Latin-1 can never show.
LINES = ["Hélène Dupré-Łukasiewicz", "Ingénieure d'études à Besançon, Ærø"]
SUBSET_TAG = "KSTRVA"


def subset_font(text):
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = [1, 2]
    options.notdef_outline = True
    font = TTFont(FONT, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return TTFont(io.BytesIO(out.getvalue()), recalcTimestamp=False), out.getvalue()


def stream(dictionary, data, compress=True):
    if compress:
        data = zlib.compress(data, 9)
        dictionary += " /Filter /FlateDecode"
    return b"<< " + dictionary.encode() + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def write_pdf(path, objects):
    out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    table = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, table)
    with open(path, "wb") as f:
        f.write(out)


def composite(path):
    text = "".join(LINES)
    font, program = subset_font(text)
    cmap = font.getBestCmap()
    units = font["head"].unitsPerEm
    gid = {ch: font.getGlyphID(cmap[ord(ch)]) for ch in set(text)}
    widths = {g: round(font["hmtx"][font.getGlyphOrder()[g]][0] * 1000 / units) for g in gid.values()}

    content = b"BT /F1 14 Tf 72 770 Td 18 TL\n"
    for line in LINES:
        content += b"<" + "".join("%04X" % gid[ch] for ch in line).encode() + b"> Tj T*\n"
    content += b"ET\n"

    head, hhea, os2 = font["head"], font["hhea"], font["OS/2"]
    scale = lambda v: round(v * 1000 / units)  # noqa: E731
    bbox = " ".join(str(scale(v)) for v in (head.xMin, head.yMin, head.xMax, head.yMax))
    name = "%s+DejaVuSans" % SUBSET_TAG
    w = " ".join("%d [%d]" % (g, widths[g]) for g in sorted(widths))
    bfchar = "\n".join("<%04X> <%s>" % (gid[ch], ch.encode("utf-16-be").hex().upper()) for ch in sorted(gid, key=gid.get))
    to_unicode = (
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
        "%d beginbfchar\n%s\nendbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n" % (len(gid), bfchar)
    )
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        stream("", content),
        ("<< /Type /Font /Subtype /Type0 /BaseFont /%s /Encoding /Identity-H /DescendantFonts [6 0 R] /ToUnicode 9 0 R >>" % name).encode(),
        ("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /%s /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
         " /FontDescriptor 7 0 R /DW 1000 /W [%s] /CIDToGIDMap /Identity >>" % (name, w)).encode(),
        ("<< /Type /FontDescriptor /FontName /%s /Flags 32 /FontBBox [%s] /ItalicAngle 0 /Ascent %d /Descent %d"
         " /CapHeight %d /StemV 80 /FontFile2 8 0 R >>"
         % (name, bbox, scale(hhea.ascent), scale(hhea.descent), scale(getattr(os2, "sCapHeight", hhea.ascent)))).encode(),
        stream("/Length1 %d" % len(program), program),
        stream("", to_unicode.encode()),
    ]
    write_pdf(path, objects)


def endless(path):
    flood = zlib.compressobj(9)
    inflated = bytearray(flood.compress(b"BT /F1 12 Tf 72 770 Td "))
    chunk = b"0 " * (1 << 19)
    for _ in range((2 << 30) // len(chunk)):
        inflated += flood.compress(chunk)
    inflated += flood.flush()
    twice = zlib.compress(bytes(inflated), 9)
    page2 = b"<< /Length %d /Filter [/FlateDecode /FlateDecode] >>\nstream\n" % len(twice) + twice + b"\nendstream"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
        stream("", b"BT /F1 12 Tf 72 770 Td (Read before the endless page) Tj ET"),
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R /Resources << /Font << /F1 7 0 R >> >> >>",
        page2,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    ]
    write_pdf(path, objects)


def qpdf(*args):
    # qpdf exits 3 for warnings; anything else is a failure.
    result = subprocess.run(["qpdf", *args])
    if result.returncode not in (0, 3):
        raise SystemExit("qpdf %s failed" % " ".join(args))


def main():
    base = os.path.join(HERE, "composite.pdf")
    composite(base)
    qpdf("--static-id", "--object-streams=generate", "--compress-streams=y", base, os.path.join(HERE, "object-streams.pdf"))
    qpdf("--encrypt", "", "owner-secret", "256", "--", base, os.path.join(HERE, "encrypted.pdf"))
    qpdf("--encrypt", "user-secret", "owner-secret", "256", "--", base, os.path.join(HERE, "locked.pdf"))
    endless(os.path.join(HERE, "endless.pdf"))


if __name__ == "__main__":
    main()
