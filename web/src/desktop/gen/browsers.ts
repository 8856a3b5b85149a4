// Generated from shared/browsers.json by scripts/gen-browsers.mjs (part of `npm run build`);
// edit the list there.

/** An id or a name that begins with one of these is a browser's. */
export const BROWSER_PREFIXES: readonly string[] = [
  "com.google.chrome",
  "com.microsoft.edgemac",
  "com.brave.browser",
  "company.thebrowser.browser",
  "com.vivaldi.vivaldi",
  "com.operasoftware.opera",
  "org.chromium.chromium",
  "google-chrome",
  "chromium-browser",
  "microsoft-edge",
  "brave-browser",
];

/** An id or a name that is one of these, optionally followed by ".exe", is a browser's. */
export const BROWSER_PROGRAMS: readonly string[] = [
  "chrome",
  "msedge",
  "brave",
  "vivaldi",
  "opera",
  "chromium",
  "arc",
];
