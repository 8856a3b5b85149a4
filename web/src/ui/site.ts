// The maker's web site, as the pages show and open it. The host only opens URLs that begin
// with SITE_PREFIX (byte for byte, 25 characters), so every URL built here must start with it.

/** The site name as the user reads it. */
export const SITE_NAME = 'ostravel.dev';

/** The HTTPS origin of the maker's site followed by "/": exactly 25 characters. */
export const SITE_PREFIX = 'https://www.ostravel.dev/';

/** The account service's base URL (an HTTPS origin, no trailing slash). */
export const ACCOUNT_BASE = 'https://www.ostravel.dev';

/** The page where the user manages this program's synced settings. */
export const MANAGE_URL = `${ACCOUNT_BASE}/account/marlowen`;
