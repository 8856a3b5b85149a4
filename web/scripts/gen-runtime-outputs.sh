#!/usr/bin/env bash
# Writes test/fixtures/runtime-outputs.tsv: what runtimes print for a few instants, beyond the
# dates of program-dates.tsv. Times of day without a date; full dates in other languages that
# end in a spelled-out zone name; epoch counts of instants before 1970; counts of days with
# many decimals; Python's datetime repr with fold and a named timezone. The unit tests read the
# stored file; only regenerating it needs the runtimes (coreutils, Node, and Python, Java and
# SQLite where installed).
# Columns: source, zone, date order, the instant in epoch nanoseconds, whether a reading is to
# be sure ("sure") or only offered ("unsure"), text.
set -euo pipefail
web=$(cd "$(dirname "$0")/.." && pwd)
out="$web/test/fixtures/runtime-outputs.tsv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A winter instant to the millisecond and a summer one to the microsecond.
INSTANTS=(1709936530.250 1721023509.123456)
ZONES=(America/New_York Europe/Berlin Asia/Kolkata Asia/Tokyo America/Sao_Paulo Europe/Moscow
  Asia/Shanghai Asia/Seoul Australia/Sydney)

ns_of() { python3 -c 'import sys; from decimal import Decimal; print(int(Decimal(sys.argv[1]) * 10**9))' "$1"; }
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "$6"; }

{
  # coreutils date: times of day in the C locale.
  for at in "${INSTANTS[@]}"; do
    ns=$(ns_of "$at")
    for tz in "${ZONES[@]}"; do
      row "date +%T" "$tz" MDY "$ns" sure "$(TZ=$tz LC_ALL=C date -d @"$at" +%T)"
      row "date +%r" "$tz" MDY "$ns" sure "$(TZ=$tz LC_ALL=C date -d @"$at" +%r)"
      row "date +%T%:z" "$tz" MDY "$ns" sure "$(TZ=$tz LC_ALL=C date -d @"$at" +%T%:z)"
      row "date +%T.%N %Z" "$tz" MDY "$ns" sure "$(TZ=$tz LC_ALL=C date -d @"$at" '+%T.%N %Z')"
      # hours and minutes alone may be a duration: offered, not sure
      row "date +%R" "$tz" MDY "$ns" unsure "$(TZ=$tz LC_ALL=C date -d @"$at" +%R)"
    done
  done

  # SQLite's time(), on the computer's clock.
  if command -v sqlite3 >/dev/null; then
    for at in "${INSTANTS[@]}"; do
      ns=$(ns_of "$at")
      for tz in "${ZONES[@]}"; do
        row "SQLite time()" "$tz" MDY "$ns" sure \
          "$(TZ=$tz sqlite3 :memory: "SELECT time($at, 'unixepoch', 'localtime');")"
      done
      row "SQLite time() UTC" UTC MDY "$ns" sure "$(sqlite3 :memory: "SELECT time($at, 'unixepoch');")"
    done
  fi

  # Node: JavaScript's time texts, and Intl's full dates in the languages with their zone names.
  for tz in "${ZONES[@]}"; do
    TZ=$tz node -e '
      const tz = process.env.TZ;
      const langs = ["fr", "de", "es", "pt-BR", "ru", "ja", "ko", "zh-CN"];
      const row = (source, ns, sure, text) =>
        console.log([source, tz, "DMY", ns, sure, text.replace(/\s/g, " ")].join("\t"));
      for (const at of process.argv.slice(1)) {
        const ms = Math.floor(Number(at) * 1000);
        const ns = (BigInt(Math.round(Number(at) * 1e6)) * 1000n).toString();
        const msNs = (BigInt(ms) * 1000000n).toString();
        const d = new Date(ms);
        console.log(["JavaScript toTimeString", tz, "MDY", msNs, "sure", d.toTimeString()].join("\t"));
        console.log(["JavaScript toLocaleTimeString", tz, "MDY", msNs, "sure",
          d.toLocaleTimeString("en-US").replace(/\s/g, " ")].join("\t"));
        for (const s of ["full", "long"]) {
          console.log([`Intl en-US time ${s}`, tz, "MDY", msNs, "sure",
            new Intl.DateTimeFormat("en-US", { timeStyle: s, timeZone: tz }).format(d).replace(/\s/g, " ")].join("\t"));
        }
        for (const lang of langs) {
          row(`Intl ${lang} full`, msNs, "sure",
            new Intl.DateTimeFormat(lang, { dateStyle: "full", timeStyle: "full", timeZone: tz }).format(d));
          for (const name of ["long", "longGeneric"]) {
            row(`Intl ${lang} ${name}`, msNs, "sure", new Intl.DateTimeFormat(lang, {
              year: "numeric", month: "long", day: "numeric", hour: "numeric", minute: "2-digit",
              second: "2-digit", timeZoneName: name, timeZone: tz,
            }).format(d));
          }
        }
        void ns;
      }
    ' "${INSTANTS[@]}"
  done

  # Python: times of day, epochs before 1970, counts of days, and datetime reprs.
  if command -v python3 >/dev/null; then
    python3 - "${INSTANTS[@]}" -- "${ZONES[@]}" <<'EOF'
import datetime as dt, sys, zoneinfo
from decimal import Decimal
args = sys.argv[1:]
cut = args.index("--")
instants, zones = args[:cut], args[cut + 1:]
def row(source, zone, ns, sure, text, order="MDY"):
    print(f"{source}\t{zone}\t{order}\t{ns}\t{sure}\t{text}")
for at in instants:
    ns = int(Decimal(at) * 10**9)
    utc = dt.datetime(1970, 1, 1, tzinfo=dt.timezone.utc) + dt.timedelta(microseconds=ns // 1000)
    for tz in zones:
        local = utc.astimezone(zoneinfo.ZoneInfo(tz))
        row("Python time.isoformat", tz, ns, "sure", local.time().isoformat())
        fixed = utc.astimezone(dt.timezone(local.utcoffset()))
        row("Python timetz.isoformat", tz, ns, "sure", fixed.timetz().isoformat())
        row("Python %I:%M:%S %p", tz, ns, "sure", local.strftime("%I:%M:%S %p"))
        row("Python %H:%M:%S %Z", tz, ns, "sure", local.strftime("%H:%M:%S %Z"))
        naive = local.replace(tzinfo=None)
        serial = (naive - dt.datetime(1899, 12, 30)) / dt.timedelta(days=1)
        row("Excel serial", tz, ns // 1000 * 1000, "sure", f"{serial:.10f}")
    jd = Decimal(ns) / Decimal(86400 * 10**9) + Decimal("2440587.5")
    row("Julian day", "UTC", ns, "unsure", f"{jd:.10f}")

# Instants before 1970, as counts in each unit.
for text in ["1969-07-20T20:17:40.123456+00:00", "1955-11-05T06:15:00+00:00", "1912-04-15T05:18:00+00:00"]:
    at = dt.datetime.fromisoformat(text)
    us = (at - dt.datetime(1970, 1, 1, tzinfo=dt.timezone.utc)) // dt.timedelta(microseconds=1)
    ns = us * 1000
    # what int() of the timestamp prints: the count of whole seconds towards 1970
    secs = int(at.timestamp())
    row("Python epoch seconds", "UTC", secs * 10**9, "unsure", str(secs))
    row("Python epoch float seconds", "UTC", ns, "unsure", repr(at.timestamp()))
    row("Python epoch milliseconds", "UTC", ns // 10**6 * 10**6, "unsure", str(us // 1000))
    row("Python epoch microseconds", "UTC", ns, "unsure", str(us))
    row("Python epoch nanoseconds", "UTC", ns, "unsure", str(ns))

# datetime reprs: fold=1 in the hour New York repeats, and a named fixed timezone.
ny = zoneinfo.ZoneInfo("America/New_York")
for fold in (0, 1):
    at = dt.datetime(2024, 11, 3, 1, 30, 15, fold=fold, tzinfo=ny)
    ns = int(at.timestamp()) * 10**9
    row("Python repr fold", "America/New_York", ns, "sure", repr(at))
    row("Python repr fold naive", "America/New_York", ns, "sure", repr(at.replace(tzinfo=None)))
cet = dt.timezone(dt.timedelta(hours=1), "CET")
at = dt.datetime(2024, 3, 8, 23, 22, 10, 250000, tzinfo=cet)
row("Python repr named timezone", "UTC", int(at.timestamp() * 1000) * 10**6, "sure", repr(at))
EOF
  fi

  # Java: java.time's times of day and its full dates in the languages.
  if command -v java >/dev/null; then
    cat >"$work/Times.java" <<'EOF'
import java.time.*;
import java.time.format.*;
import java.util.*;

public class Times {
  public static void main(String[] args) {
    long[][] instants = {{1709936530L, 250_000_000L}, {1721023509L, 123_456_000L}};
    Locale[] langs = {Locale.FRENCH, Locale.GERMAN, new Locale("es"), new Locale("pt", "BR"),
        new Locale("ru"), Locale.JAPANESE, Locale.KOREAN, Locale.SIMPLIFIED_CHINESE};
    for (long[] i : instants) {
      Instant at = Instant.ofEpochSecond(i[0], i[1]);
      String ns = String.valueOf(i[0] * 1_000_000_000L + i[1]);
      String ms = String.valueOf(i[0] * 1_000_000_000L + i[1] / 1_000_000 * 1_000_000);
      for (String tz : args) {
        ZonedDateTime z = at.atZone(ZoneId.of(tz));
        row("Java LocalTime", tz, ns, z.toLocalTime().toString());
        row("Java OffsetTime", tz, ns, z.toOffsetDateTime().toOffsetTime().toString());
        row("Java ISO_OFFSET_TIME", tz, ns, DateTimeFormatter.ISO_OFFSET_TIME.format(z));
        row("Java time MEDIUM", tz, String.valueOf(i[0] * 1_000_000_000L),
            DateTimeFormatter.ofLocalizedTime(FormatStyle.MEDIUM).withLocale(Locale.US).format(z));
        for (Locale l : langs) {
          row("Java FULL " + l.toLanguageTag(), tz, String.valueOf(i[0] * 1_000_000_000L),
              DateTimeFormatter.ofLocalizedDateTime(FormatStyle.FULL).withLocale(l).format(z));
        }
      }
    }
  }

  static void row(String source, String tz, String ns, String text) {
    System.out.println(source + "\t" + tz + "\tDMY\t" + ns + "\tsure\t" + text.replaceAll("\\s", " "));
  }
}
EOF
    (cd "$work" && java Times.java "${ZONES[@]}" 2>/dev/null) || true
  fi
} >"$out.tmp"
mv "$out.tmp" "$out"
echo "wrote $(wc -l <"$out") rows to $out"
