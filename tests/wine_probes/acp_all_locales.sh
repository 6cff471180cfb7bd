export WINEPREFIX=/tmp/wn/pfx WINEDEBUG=-all
cd /tmp/wn/p
for f in $(ls /usr/share/i18n/locales | grep -E '^[a-z]{2,3}_[A-Z]{2}(@[a-z]+)?$'); do
  base=${f%@*}; mod=""; [ "$base" != "$f" ] && mod="@${f#*@}"
  name="$base.UTF-8$mod"
  echo "$name $(env -u LANG LC_ALL=$name /usr/lib/wine/wine64 acp.exe | cut -d' ' -f1)"
done > /tmp/wn/acp_locales.txt
for l in $(ls /usr/share/i18n/locales | grep -E '^[a-z]{2,3}_' | cut -d_ -f1 | sort -u); do
  echo "$l $(env -u LANG LC_ALL=$l /usr/lib/wine/wine64 acp.exe | cut -d' ' -f1)"
done > /tmp/wn/acp_languages.txt
echo acpdone
