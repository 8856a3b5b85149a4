// The maker's web site, as the pages show it. The host opens only URLs that begin with
// SITE_PREFIX (byte for byte, 25 characters) or with its account service's origin; the account
// page's address comes from the host (desktop/account-page.ts).

/** The site name as the user reads it. */
export const SITE_NAME = 'ostravel.dev';

/** The HTTPS origin of the maker's site followed by "/": exactly 25 characters. */
export const SITE_PREFIX = 'https://www.ostravel.dev/';
