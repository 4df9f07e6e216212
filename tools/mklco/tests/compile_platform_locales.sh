#!/bin/sh
# Compiles the platform locales that the locale data tests compare with into
# DIR (used as LOCPATH), each from the same source and charmap as ours. A
# fresh machine has only C and POSIX compiled. Charmaps outside the
# platform's supported list make localedef warn: -c keeps the output.
set -eu
dir=$1
mkdir -p "$dir"
for name in en_US.ISO-8859-1 en_US.CP1252 en_US.UTF-8 de_DE.ISO-8859-1 fr_FR.ISO-8859-1 \
    es_ES.ISO-8859-1 de_DE.UTF-8 fr_FR.UTF-8 es_ES.UTF-8 ja_JP.UTF-8 ru_RU.ISO-8859-5 \
    ru_RU.KOI8-R th_TH.TIS-620 he_IL.ISO-8859-8 ar_SA.CP1256 ja_JP.EUC-JP ja_JP.WINDOWS-31J ko_KR.EUC-KR zh_CN.GB2312 zh_TW.BIG5; do
    [ -f "$dir/$name/LC_CTYPE" ] && continue
    localedef -c -i "${name%%.*}" -f "${name#*.}" "$dir/$name" >/dev/null 2>&1 || true
    if [ ! -f "$dir/$name/LC_CTYPE" ]; then
        echo "localedef failed for $name" >&2
        exit 1
    fi
done
