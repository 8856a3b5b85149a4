#!/usr/bin/env bash
# Writes test/fixtures/program-dates.tsv: one instant, 2024-03-08T22:22:10.250Z, as the tools
# developers use print it, in several zones and locales. The unit tests read the stored file;
# only regenerating it needs the tools (git, coreutils, locales-all, PostgreSQL, Node, and
# Go, Java and PHP where installed). Columns: source, zone, date order, text.
set -euo pipefail
web=$(cd "$(dirname "$0")/.." && pwd)
out="$web/test/fixtures/program-dates.tsv"
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

EPOCH=1709936530.25
ZONES=(America/Los_Angeles Europe/Berlin Asia/Kolkata Asia/Tokyo)
EN_LOCALES=(C en_US.UTF-8 en_GB.UTF-8 en_AU.UTF-8 en_IE.UTF-8 en_IN.UTF-8)
LANG_LOCALES=(fr_FR de_DE es_ES pt_BR it_IT nl_NL pl_PL ru_RU ja_JP ko_KR zh_CN)

order() { case "$1" in en_US* | C) echo MDY ;; *) echo DMY ;; esac; }
row() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4"; }

{
  # git: a commit made at that instant, shown in each of git's date styles.
  git -C "$work" init -q
  for tz in "${ZONES[@]}"; do
    off=$(TZ=$tz date -d @"$EPOCH" +%z)
    GIT_AUTHOR_DATE="@${EPOCH%.*} $off" GIT_COMMITTER_DATE="@${EPOCH%.*} $off" \
      git -C "$work" -c user.name=t -c user.email=t@t commit -q --allow-empty -m "$tz"
    for style in default rfc iso iso-strict; do
      row "git $style" "$tz" MDY "$(git -C "$work" log -1 --date=$style --format=%ad)"
    done
    row "git Date: line" "$tz" MDY "$(git -C "$work" log -1 | sed -n 's/^Date: *//p' | sed 's/^/Date:   /')"
    row "git local" "$tz" MDY "$(TZ=$tz git -C "$work" log -1 --date=local --format=%ad)"
  done

  # coreutils date, in every zone and locale: the default layout, %c, and the fixed ones.
  for tz in "${ZONES[@]}"; do
    for loc in "${EN_LOCALES[@]}"; do
      o=$(order "$loc")
      row "date $loc" "$tz" "$o" "$(TZ=$tz LC_ALL=$loc date -d @"$EPOCH")"
      row "date %c $loc" "$tz" "$o" "$(TZ=$tz LC_ALL=$loc date -d @"$EPOCH" +%c)"
    done
    for loc in "${LANG_LOCALES[@]}"; do
      row "date $loc" "$tz" DMY "$(TZ=$tz LC_ALL=$loc.UTF-8 date -d @"$EPOCH")"
      row "date %c $loc" "$tz" DMY "$(TZ=$tz LC_ALL=$loc.UTF-8 date -d @"$EPOCH" +%c)"
    done
    row "date -R" "$tz" MDY "$(TZ=$tz date -R -d @"$EPOCH")"
    row "date --rfc-3339=ns" "$tz" MDY "$(TZ=$tz date --rfc-3339=ns -d @"$EPOCH")"
    row "date -Iseconds" "$tz" MDY "$(TZ=$tz date -Iseconds -d @"$EPOCH")"
    row "date basic" "$tz" MDY "$(TZ=$tz date -d @"$EPOCH" +%Y%m%dT%H%M%S%z)"
    row "date basic day" "$tz" MDY "$(TZ=$tz date -d @"$EPOCH" +%Y%m%d%z)"
    touch -d @"$EPOCH" "$work/f"
    row "find %T+" "$tz" MDY "$(TZ=$tz find "$work/f" -printf '%T+\n')"
    row "ls --full-time" "$tz" MDY "$(TZ=$tz ls --full-time "$work/f" | awk '{print $6, $7, $8}')"
  done

  # PostgreSQL, every DateStyle, from a throw-away cluster.
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
  if [ -n "$pgbin" ] && [ "$(id -u)" -eq 0 ] && id postgres >/dev/null 2>&1; then
    pgdir="$work/pg"
    install -d -o postgres "$pgdir"
    runuser -u postgres -- "$pgbin/initdb" -D "$pgdir/data" -A trust >/dev/null
    runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdir/data" -o "-k $pgdir -c listen_addresses=''" \
      -l "$pgdir/log" -w start >/dev/null
    for tz in "${ZONES[@]}"; do
      for style in 'ISO, MDY' 'SQL, MDY' 'SQL, DMY' 'Postgres, MDY' 'Postgres, DMY' 'German, DMY'; do
        o=MDY
        case "$style" in *DMY) o=DMY ;; esac
        v=$(runuser -u postgres -- "$pgbin/psql" -h "$pgdir" -AtX -c \
          "SET TIME ZONE '$tz'; SET DateStyle = '$style'; SELECT to_timestamp($EPOCH);" | tail -1)
        row "postgres $style" "$tz" "$o" "$v"
      done
    done
    row "postgres julian" UTC MDY "$(runuser -u postgres -- "$pgbin/psql" -h "$pgdir" -AtX -c \
      "SELECT extract(julian from to_timestamp($EPOCH) at time zone 'UTC');")"
    runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdir/data" -m fast stop >/dev/null
  fi

  # ISO 8601 ordinal and week dates as date writes them.
  for tz in "${ZONES[@]}"; do
    for f in %Y-%j %Y-%jT%H:%M:%S%:z %G-W%V-%u %G-W%V-%uT%H:%M:%S%:z; do
      row "date $f" "$tz" MDY "$(TZ=$tz date -d @"$EPOCH" +"$f")"
    done
  done

  # Python: a datetime's repr, and the other epochs' counts of the instant worked out with
  # Python's own calendar arithmetic.
  if command -v python3 >/dev/null; then
    python3 - "$EPOCH" "${ZONES[@]}" <<'EOF2'
import datetime as dt, sys, zoneinfo
at = dt.datetime.fromtimestamp(float(sys.argv[1]), dt.timezone.utc)
ms = round(at.timestamp() * 1000)
def row(source, zone, text):
    print(f"{source}\t{zone}\tMDY\t{text}")
for tz in sys.argv[2:]:
    local = at.astimezone(zoneinfo.ZoneInfo(tz))
    row("Python repr naive", tz, repr(local.replace(tzinfo=None)))
    row("Python repr ZoneInfo", tz, repr(local))
    row("Python repr fixed", tz, repr(local.astimezone(dt.timezone(local.utcoffset()))))
    # Excel counts days of the wall clock from 1899-12-30
    serial = (local.replace(tzinfo=None) - dt.datetime(1899, 12, 30)).total_seconds() / 86400
    row("Excel serial", tz, f"{serial:.10f}")
row("Python repr UTC", "UTC", repr(at))
ticks = (at - dt.datetime(1970, 1, 1, tzinfo=dt.timezone.utc)) // dt.timedelta(microseconds=1) * 10
row("Windows FILETIME", "UTC", str(ticks + 116444736000000000))
row(".NET ticks", "UTC", str(ticks + 621355968000000000))
row("Chrome/WebKit time", "UTC", str(ticks // 10 + 11644473600000000))
row("Apple Cocoa seconds", "UTC", f"{at.timestamp() - 978307200:.2f}")
row("Julian day", "UTC", f"{at.timestamp() / 86400 + 2440587.5:.8f}")
row("Discord snowflake", "UTC", str((ms - 1420070400000) << 22 | 0x2a0001))
row("Twitter snowflake", "UTC", str((ms - 1288834974657) << 22 | 0x3ff2a))
ksuid = ((int(at.timestamp()) - 1400000000) << 128) | 0x0a1b2c3d4e5f60718293a4b5c6d7e8f9
alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
text = ""
while ksuid:
    ksuid, r = divmod(ksuid, 62)
    text = alphabet[r] + text
row("KSUID", "UTC", text.rjust(27, "0"))
EOF2
  fi

  # Node's Intl, the web view's own: every style in English and in the languages.
  node -e '
    const at = Math.round(Number(process.argv[1]) * 1000);
    const zones = process.argv.slice(2);
    const en = ["en-US", "en-GB", "en-IN", "en-AU", "en-CA"];
    const langs = ["fr", "de", "es", "pt-BR", "it", "nl", "pl", "ru", "ja", "ko", "zh-CN"];
    for (const loc of [...en, ...langs]) for (const tz of zones) for (const s of ["short", "medium", "long", "full"]) {
      const text = new Intl.DateTimeFormat(loc, { dateStyle: s, timeStyle: s, timeZone: tz }).format(at);
      const order = loc === "en-US" || loc === "en-CA" ? "MDY" : "DMY";
      console.log(["Intl " + loc + " " + s, tz, order, text.replace(/\s/g, " ")].join("\t"));
    }
    for (const tz of zones) console.log(["Date#toString", tz, "MDY", new Date(at).toString()].join("\t"));
  ' "$EPOCH" "${ZONES[@]}" | sed 's/Date#toString/JavaScript Date/'

  # Go's layouts and its default String form.
  if command -v go >/dev/null; then
    cat >"$work/main.go" <<'EOF'
package main

import (
	"fmt"
	"os"
	"time"
)

func main() {
	at := time.Unix(1709936530, 250000000)
	for _, tz := range os.Args[1:] {
		loc, _ := time.LoadLocation(tz)
		t := at.In(loc)
		fmt.Printf("Go String\t%s\tMDY\t%s\n", tz, t.String())
		for _, l := range []struct{ n, f string }{
			{"ANSIC", time.ANSIC}, {"UnixDate", time.UnixDate}, {"RubyDate", time.RubyDate},
			{"RFC822", time.RFC822}, {"RFC822Z", time.RFC822Z}, {"RFC850", time.RFC850},
			{"RFC1123", time.RFC1123}, {"RFC1123Z", time.RFC1123Z}, {"RFC3339Nano", time.RFC3339Nano},
			{"StampMilli", time.StampMilli},
		} {
			fmt.Printf("Go %s\t%s\tMDY\t%s\n", l.n, tz, t.Format(l.f))
		}
	}
}
EOF
    (cd "$work" && GOCACHE="$work/gocache" GOPATH="$work/gopath" go run main.go "${ZONES[@]}")
  fi

  # Java: Date#toString, java.time's toString and its formatters.
  if command -v java >/dev/null; then
    cat >"$work/Dates.java" <<'EOF'
import java.time.*;
import java.time.format.*;
import java.util.*;

public class Dates {
  public static void main(String[] args) {
    Instant at = Instant.ofEpochSecond(1709936530L, 250_000_000L);
    for (String tz : args) {
      ZonedDateTime z = at.atZone(ZoneId.of(tz));
      TimeZone.setDefault(TimeZone.getTimeZone(tz));
      row("Java Date", tz, new Date(at.toEpochMilli()).toString());
      row("Java ZonedDateTime", tz, z.toString());
      row("Java OffsetDateTime", tz, z.toOffsetDateTime().toString());
      row("Java LocalDateTime", tz, z.toLocalDateTime().toString());
      row("Java RFC_1123", tz, DateTimeFormatter.RFC_1123_DATE_TIME.format(z));
      for (FormatStyle s : new FormatStyle[] {FormatStyle.MEDIUM, FormatStyle.LONG, FormatStyle.FULL}) {
        row("Java " + s, tz, DateTimeFormatter.ofLocalizedDateTime(s).withLocale(Locale.US).format(z));
      }
    }
    System.out.print("");
  }

  static void row(String source, String tz, String text) {
    System.out.println(source + "\t" + tz + "\tMDY\t" + text.replaceAll("\\s", " "));
  }
}
EOF
    (cd "$work" && java Dates.java "${ZONES[@]}" 2>/dev/null) || true
  fi

  # PHP's date constants.
  if command -v php >/dev/null; then
    for tz in "${ZONES[@]}"; do
      php -r '
        $tz = $argv[1];
        date_default_timezone_set($tz);
        $d = DateTime::createFromFormat("U.u", "1709936530.250000")->setTimezone(new DateTimeZone($tz));
        foreach (["ATOM" => DATE_ATOM, "COOKIE" => DATE_COOKIE, "RFC850" => DATE_RFC850,
                  "RFC2822" => DATE_RFC2822, "RSS" => DATE_RSS, "RFC3339_EXTENDED" => DATE_RFC3339_EXTENDED,
                  "c" => "c", "r" => "r", "Y-m-d H:i:s T" => "Y-m-d H:i:s T"] as $n => $f) {
          echo "PHP $n\t$tz\tMDY\t" . $d->format($f) . "\n";
        }
      ' "$tz"
    done
  fi
} >"$out.tmp"
mv "$out.tmp" "$out"
echo "wrote $(wc -l <"$out") rows to $out"
