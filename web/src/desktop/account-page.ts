// The account service's page where the user manages this program's synced settings, on the
// service the host was built against: the host hands its origin over, so no page keeps a copy.
import { hostAccountBase } from './bridge.ts';

/** The page on the service at `base`; undefined without a host to name the service. */
export function manageUrl(base: string | undefined): string | undefined {
  return base === undefined ? undefined : `${base}/account/marlowen`;
}

export const MANAGE_URL = manageUrl(hostAccountBase());
